#pragma once
#include "plugins/plugin_info.h"

#include <QDialog>

class QLineEdit;

// Dialog 168, "Plugin informations": a library's path, name, type and version, read-only.
class CPluginInfoDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 168;
    static constexpr int32_t kIdFileName = 1056;
    static constexpr int32_t kIdName = 1057;
    static constexpr int32_t kIdType = 1058;
    static constexpr int32_t kIdVersion = 1059;

    explicit CPluginInfoDialog(const CPluginInfo& info, QWidget* parent = nullptr);

    // The text of the box with control id, empty for an unknown id.
    QString BoxText(int32_t id) const;
    // "Exporter" for type 0, empty for any other; the version as "0x%X".
    static QString TypeText(int32_t type);
    static QString VersionText(int32_t version);

private:
    QLineEdit* AddBox(class QFormLayout* form, const char* label, int32_t id, const QString& text);
};
