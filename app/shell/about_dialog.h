#pragma once
#include <QDialog>

// Dialog 100: "About Quillmere" with the version line and an OK button.
class CAboutDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* kCaption = "About Quillmere";
    static constexpr const char* kVersionLine = "Quillmere Alpha Version 0.11a";

    explicit CAboutDialog(QWidget* parent = nullptr);
};
