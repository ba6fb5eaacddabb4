#pragma once
#include <QDialog>
#include <QRect>

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

// What the editor's small dialogs share, on both pages and in the export: controls placed in
// dialog units (the unit of the dialog templates, derived from the dialog font as the templates
// expect), numeric control ids kept in the "controlId" property, OK (id 1, default) and Cancel
// (id 2), and the integer exchange with its range messages.
class CDialogBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kMinBlocks = 1;
    static constexpr int32_t kMaxBlocks = 8192;
    // The block-count edits of the size dialogs.
    static constexpr int32_t kIdXBlocks = 1051;
    static constexpr int32_t kIdYBlocks = 1052;

    // The control carrying id, or null.
    QWidget* Control(int32_t id) const;

    // Text of a control as the dialog's 8-bit names use it (Latin-1).
    static std::string ToText(const QString& text);
    static QString FromText(const std::string& text);

protected:
    // caption, and the template's width and height in dialog units.
    CDialogBase(QWidget* parent, const char* caption, int dluWidth, int dluHeight);

    // Pixel rectangle of a rectangle in dialog units.
    QRect DluRect(int x, int y, int width, int height) const;
    // Places widget at a rectangle in dialog units and gives it id (0: no id).
    void Place(QWidget* widget, int32_t id, int x, int y, int width, int height);

    // OK and Cancel, 50 x 14 each, at the given positions in dialog units.
    void AddOkCancel(int okX, int okY, int cancelX, int cancelY);

    // Reads an integer field: text that is not an integer gives "Please enter an integer.", a
    // value outside [low, high] gives "Please enter an integer between low and high." Either way
    // the message goes through the message service, the field is selected and the result is
    // false (the dialog stays open).
    bool ExchangeInteger(QLineEdit* edit, int32_t low, int32_t high, int32_t* value);
    // Reads a name field the same way: an empty text is no name and gives "Please enter a name.";
    // any other text is taken as it is.
    bool ExchangeName(QLineEdit* edit, std::string* name);

    // A line edit that takes digits only, as a number-only edit control does.
    QLineEdit* AddNumberEdit(int32_t id, int x, int y, int width, int height, int32_t value);

    // The size dialogs' two block counts: a group box titled title at (7, top), 187 wide and height
    // tall in dialog units, holding "Number of X Blocks : " and "Number of Y Blocks : " with their
    // number edits (kIdXBlocks, kIdYBlocks) showing xBlocks and yBlocks.
    struct BlockEdits
    {
        QLineEdit* x = nullptr;
        QLineEdit* y = nullptr;
    };
    BlockEdits AddBlockFields(const char* title, int top, int height, int32_t xBlocks, int32_t yBlocks);
    // Reads both counts, each kMinBlocks..kMaxBlocks, as ExchangeInteger does. False, changing
    // neither value, when one is refused (its message shown and its field selected).
    bool ExchangeBlocks(const BlockEdits& edits, int32_t* xBlocks, int32_t* yBlocks);

private:
    // Shows message, selects the field that caused it and gives false: a refused field keeps the
    // dialog open.
    bool Refuse(QLineEdit* edit, const std::string& message);

    int m_baseX; // dialog base units in pixels
    int m_baseY;
};
