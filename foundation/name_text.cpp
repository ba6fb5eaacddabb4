#include "foundation/name_text.h"

#include "foundation/message_service.h"

#include <QStringDecoder>

#include <array>

namespace {

// The characters of bytes 0x80..0x9F. The five bytes the code page leaves unassigned stand for the
// control characters of the same value, so that every byte has a character and back.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1 when it has none.
int ByteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == c) return int(0x80 + i);
    return -1;
}

} // namespace

QString NameText(const std::string& name)
{
    QString text;
    text.reserve(qsizetype(name.size()));
    for (const char c : name) {
        const auto byte = uint8_t(c);
        text.append(QChar(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte)));
    }
    return text;
}

bool NameBytes(const QString& text, std::string* name)
{
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (const QChar c : text) {
        const int byte = ByteOf(c.unicode());
        if (byte <= 0) return false;
        bytes.push_back(char(byte));
    }
    *name = std::move(bytes);
    return true;
}

bool NameBytesOrSay(const QString& text, std::string* name)
{
    if (NameBytes(text, name)) return true;
    const std::string shown = text.toStdString();
    GetMessageService().ShowText(FormatSubjectMessage(kNameNotStorableText, shown.c_str(), SubjectLayout::Inline).c_str());
    return false;
}

QString DisplayText(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return utf8.hasError() ? NameText(bytes) : text;
}
