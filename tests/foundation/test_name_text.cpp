/*
 * Checks the conversion between names stored as single bytes and the QString shown on screen.
 * NameText turns bytes into characters, and NameBytes goes back but refuses text that has no byte
 * form; NameBytesOrSay also reports the refusal through the current message service. DisplayText
 * takes bytes that may be either UTF-8 or a stored name and has to tell which.
 */
#include "foundation/name_text.h"
#include "foundation/recording_message_service.h"

#include <gtest/gtest.h>

namespace {

// Every byte a name may hold is one character and comes back as the same byte.
TEST(NameText, EveryByteIsOneCharacterAndComesBack)
{
    // Starts at 1 because a NUL byte would end a name.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string name(1, char(byte));
        const QString text = NameText(name);
        ASSERT_EQ(text.size(), 1) << byte;
        std::string back;
        ASSERT_TRUE(NameBytes(text, &back)) << byte;
        EXPECT_EQ(back, name) << byte;
    }
}

TEST(NameText, TypedNamesAreStoredInTheCodePageOrRefused)
{
    struct Case
    {
        const char* what;
        QString text;
        bool stored;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain", QStringLiteral("Walk"), true, "Walk"},
        {"the euro sign has its byte", QString::fromUtf8("A\xE2\x82\xAC"), true, "A\x80"},
        {"accents", QString::fromUtf8("Caf\xC3\xA9"), true, "Caf\xE9"},
        {"a check mark has none", QString::fromUtf8("A\xE2\x9C\x93"), false, ""},
        {"nor has Cyrillic", QString::fromUtf8("\xD0\x91"), false, ""},
        {"a NUL would cut the name", QString(QChar(0)) + "A", false, ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that a refused conversion leaves the output as it was, with no
        // partial result.
        std::string name = "unchanged";
        EXPECT_EQ(NameBytes(c.text, &name), c.stored) << c.what;
        EXPECT_EQ(name, c.stored ? c.bytes : "unchanged") << c.what;
        if (c.stored) {
            EXPECT_EQ(NameText(name), c.text) << c.what;
        }
    }
    CRecordingMessageService messages;
    // The refusal goes to the process-wide service, so the recorder has to be in place before the
    // call.
    CScopedMessageService scope(&messages);
    std::string name;
    EXPECT_FALSE(NameBytesOrSay(QString::fromUtf8("A\xE2\x9C\x93"), &name));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text,
              "ERROR : This name holds characters that a workspace cannot store : A\xE2\x9C\x93");
}

// Messages mix UTF-8 paths and stored names; each is shown as what it is.
TEST(NameText, MixedTextsAreShownAsWhatTheyAre)
{
    EXPECT_EQ(DisplayText("/home/l\xC3\xA9o/level.qmws"), QString::fromUtf8("/home/l\xC3\xA9o/level.qmws"));
    // E9 at the end of the text is a UTF-8 lead byte without its continuation bytes, so the text
    // cannot be UTF-8 and is read through the code page. In the line above, C3 A9 is a complete
    // sequence and stays one character.
    EXPECT_EQ(DisplayText("ERROR : Can't create layer : Caf\xE9"), QString::fromUtf8("ERROR : Can't create layer : Caf\xC3\xA9"));
    EXPECT_EQ(DisplayText("A\x80"), QString::fromUtf8("A\xE2\x82\xAC"));
}

} // namespace
