/*
 * Gives modal dialogs a font-relative layout and checked input. The constructor derives the base
 * units that DluRect uses to scale positions, and Place tags widgets with the ids that Control
 * looks up. When OK is pressed, a derived accept can call the Exchange methods: they write their
 * outputs only for valid input, and otherwise go through Refuse and return false, so that the
 * dialog can stay open.
 */
#include "app/shell/dialog_base.h"

#include "foundation/message_service.h"
#include "foundation/name_text.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

const char* const kIdProperty = "controlId";

// Strict decimal integer with optional surrounding blanks and sign; false for anything else,
// including values that do not fit 32 bits.
bool ParseInteger(const std::string& text, int32_t* value)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    if (!*begin) return false;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(begin, &end, 10);
    // The first test catches text without digits, the second a value beyond 64 bits.
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Anything left after the trailing blanks is refused: "12 " passes, "12a" does not.
    if (*end) return false;
    if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
    *value = int32_t(parsed);
    return true;
}

} // namespace

CDialogBase::CDialogBase(QWidget* parent, const char* caption, int dluWidth, int dluHeight)
    : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(caption));
    setModal(true);
    // Dialog units follow the dialog font: a quarter of the average character width and an eighth
    // of the character height.
    QFontMetrics metrics(font());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds to
    // nearest. A total of 338 gives 13, then 14 / 2 = 7.
    m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
    m_baseY = metrics.height();
    if (m_baseX < 1) m_baseX = 1;
    if (m_baseY < 1) m_baseY = 1;
    // Needs both base units, so it must follow their computation.
    setFixedSize(DluRect(0, 0, dluWidth, dluHeight).size());
}

QWidget* CDialogBase::Control(int32_t id) const
{
    // Searches nested children too. Id 0 finds nothing useful: a widget without the property also
    // reads as 0.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->property(kIdProperty).toInt() == id) return child;
    }
    return nullptr;
}

std::string CDialogBase::ToText(const QString& text)
{
    return text.toLatin1().toStdString();
}

QString CDialogBase::FromText(const std::string& text)
{
    return NameText(text);
}

// Scales the edges rather than the size, so adjoining rectangles meet without gaps. With m_baseX
// 6, x 1 and width 1 give edges 1 and 3, a width of 2, where scaling the width alone would give 1.
QRect CDialogBase::DluRect(int x, int y, int width, int height) const
{
    int left = x * m_baseX / 4;
    int top = y * m_baseY / 8;
    int right = (x + width) * m_baseX / 4;
    int bottom = (y + height) * m_baseY / 8;
    return QRect(left, top, right - left, bottom - top);
}

void CDialogBase::Place(QWidget* widget, int32_t id, int x, int y, int width, int height)
{
    widget->setGeometry(DluRect(x, y, width, height));
    if (id) widget->setProperty(kIdProperty, id);
}

void CDialogBase::AddOkCancel(int okX, int okY, int cancelX, int cancelY)
{
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    Place(ok, kIdOk, okX, okY, 50, 14);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Otherwise Cancel would become the default button, and take Enter, while it has the focus.
    cancel->setAutoDefault(false);
    Place(cancel, kIdCancel, cancelX, cancelY, 50, 14);
    // accept is virtual, so OK reaches a derived dialog's override and its checks.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool CDialogBase::ExchangeInteger(QLineEdit* edit, int32_t low, int32_t high, int32_t* value)
{
    int32_t parsed = 0;
    if (!ParseInteger(ToText(edit->text()), &parsed)) return Refuse(edit, "Please enter an integer.");
    if (parsed < low || parsed > high)
        return Refuse(edit,
                      "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".");
    *value = parsed;
    return true;
}

// Writes name only on success; empty text and text that NameBytes cannot convert get different
// messages.
bool CDialogBase::ExchangeName(QLineEdit* edit, std::string* name)
{
    if (edit->text().isEmpty()) return Refuse(edit, "Please enter a name.");
    // A name is never stored changed: one the workspace cannot hold keeps the dialog open.
    std::string bytes;
    if (!NameBytes(edit->text(), &bytes))
        return Refuse(edit, FormatSubjectMessage(kNameNotStorableText, edit->text().toStdString().c_str(),
                                                 SubjectLayout::Inline));
    *name = bytes;
    return true;
}

// Always returns false, so a caller can report and fail in one statement; the field is selected
// for retyping.
bool CDialogBase::Refuse(QLineEdit* edit, const std::string& message)
{
    GetMessageService().ShowText(message.c_str());
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

QLineEdit* CDialogBase::AddNumberEdit(int32_t id, int x, int y, int width, int height, int32_t value)
{
    auto* edit = new QLineEdit(QString::number(value), this);
    // The pattern also lets through empty text and overlong digit runs, so ExchangeInteger must
    // still check the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    Place(edit, id, x, y, width, height);
    return edit;
}

CDialogBase::BlockEdits CDialogBase::AddBlockFields(const char* title, int top, int height, int32_t xBlocks,
                                                    int32_t yBlocks)
{
    Place(new QGroupBox(QString::fromLatin1(title), this), 0, 7, top, 187, height);
    BlockEdits edits;
    Place(new QLabel(QStringLiteral("Number of X Blocks : "), this), 0, 15, top + 19, 95, 8);
    edits.x = AddNumberEdit(kIdXBlocks, 115, top + 16, 40, 14, xBlocks);
    Place(new QLabel(QStringLiteral("Number of Y Blocks : "), this), 0, 15, top + 36, 95, 8);
    edits.y = AddNumberEdit(kIdYBlocks, 115, top + 33, 40, 14, yBlocks);
    return edits;
}

bool CDialogBase::ExchangeBlocks(const BlockEdits& edits, int32_t* xBlocks, int32_t* yBlocks)
{
    // Both values go through locals: if X is valid but Y is refused, neither output changes.
    int32_t x = *xBlocks;
    int32_t y = *yBlocks;
    if (!ExchangeInteger(edits.x, kMinBlocks, kMaxBlocks, &x)) return false;
    if (!ExchangeInteger(edits.y, kMinBlocks, kMaxBlocks, &y)) return false;
    *xBlocks = x;
    *yBlocks = y;
    return true;
}
