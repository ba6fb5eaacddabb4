/*
 * Pins down how CStringBuf behaves, above all that a null text and an empty text are different
 * states. Search and replacement run from tables of cases, while the other tests work through
 * short sequences on one buffer. Str turns a buffer into a std::string so that results compare by
 * value. The last tests cover sources that lie inside the buffer being changed and allocations
 * that fail, the latter through a process-wide switch that has to be turned off again.
 */
#include "foundation/string_buf.h"

#include "foundation/heap.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// A null text becomes "<null>", because building a std::string from a null pointer is undefined;
// it also keeps a null buffer from passing as "".
std::string Str(const CStringBuf& s)
{
    return s.Text() ? s.Text() : "<null>";
}

TEST(StringBufTest, DefaultIsNullAndNeverEqual)
{
    CStringBuf a, b;
    EXPECT_EQ(a.Text(), nullptr);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_FALSE(a.Equals(b));
    // A null text does not even equal itself, while two empty texts do.
    EXPECT_FALSE(a.Equals(a));
    CStringBuf empty("");
    EXPECT_NE(empty.Text(), nullptr);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_TRUE(empty.Equals(CStringBuf("")));
}

TEST(StringBufTest, Constructors)
{
    EXPECT_EQ(Str(CStringBuf(int32_t(-42))), "-42");
    EXPECT_EQ(Str(CStringBuf(int32_t(0))), "0");
    CStringBuf original("abc");
    CStringBuf copy(original);
    EXPECT_NE(copy.Text(), original.Text()); // deep copy
    EXPECT_TRUE(copy.Equals(original));
    CStringBuf fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.Text(), nullptr);
}

TEST(StringBufTest, Find)
{
    struct Case { const char* text; const char* pattern; int32_t start; int sensitive; int32_t expected; };
    // Results count from the beginning of the text, not from start: "abcb" searched from 2 gives
    // 3.
    const Case cases[] = {
        {"abcb", "b", 2, 1, 3},
        {"abcb", "b", 4, 1, -1},  // start not below the length
        {"abcb", "b", 0, 1, 1},
        {"abcb", "x", 0, 1, -1},
        {"abcb", nullptr, 0, 1, -1},
        {"prog.exe", "EXE", 0, 0, 5},
        {"prog.exe", "EXE", 0, 1, -1},
        {"prog.exe", "EXE", 0, 2, 5}, // only 1 means case-sensitive
        {"", "a", 0, 1, -1},
        {"abc", "abcd", 0, 1, -1}, // the pattern runs past the end
    };
    for (const Case& c : cases) {
        CStringBuf s(c.text);
        EXPECT_EQ(s.Find(c.pattern, c.start, c.sensitive), c.expected)
            << c.text << " / " << (c.pattern ? c.pattern : "null") << " from " << c.start;
    }
}

TEST(StringBufTest, FindReverse)
{
    struct Case { const char* text; const char* pattern; int32_t start; int sensitive; int32_t expected; };
    // The first occurrence past start wins, and the last one before it counts only when none
    // follows. In "a.b.c" start 0 gives 1 and start 2 gives 3; in "abab" nothing follows 3, so the
    // result is 2. A start of -1 gives the last occurrence of all.
    const Case cases[] = {
        {"a.b.c", ".", -1, 1, 3},
        {"a.b.c", ".", 2, 1, 3}, // an occurrence after start exists
        {"a.b.c", ".", 0, 1, 1},
        {"a.b.c", ".", 5, 1, -1},
        {"a.b.c", "x", -1, 1, -1},
        {"a.b.c", nullptr, -1, 1, -1},
        {"A/B/c", "b", -1, 0, 2},
        {"abab", "ab", 3, 1, 2}, // the last occurrence before start
        {"", ".", -1, 1, -1},
    };
    for (const Case& c : cases) {
        CStringBuf s(c.text);
        EXPECT_EQ(s.FindReverse(c.pattern, c.start, c.sensitive), c.expected)
            << c.text << " / " << (c.pattern ? c.pattern : "null") << " from " << c.start;
    }
}

TEST(StringBufTest, ReplaceCharAndMakeLower)
{
    struct Case { const char* text; char from; char to; int sensitive; const char* expected; };
    const Case cases[] = {
        {"c:/a/b", '/', '\\', 1, "c:\\a\\b"},
        {"banana", 'a', 'a', 1, "banana"},
        {"Aba", 'a', 'x', 1, "Abx"},
        {"AbA", 'a', 'x', 0, "xbx"},
        {"a.b.c", '.', '\0', 1, "a"}, // a NUL ends the text at the first occurrence
    };
    for (const Case& c : cases) {
        CStringBuf s(c.text);
        s.ReplaceChar(c.from, c.to, c.sensitive);
        // Str stops at the first NUL, so the NUL case sees only "a", whatever bytes come after it.
        EXPECT_EQ(Str(s), c.expected) << c.text;
    }
    CStringBuf mixed("MiXeD.PCX\xC9");
    mixed.MakeLower();
    EXPECT_EQ(Str(mixed), "mixed.pcx\xC9"); // ASCII letters only
    CStringBuf null;
    null.MakeLower();
    null.ReplaceChar('a', 'b');
    EXPECT_EQ(null.Text(), nullptr);
}

TEST(StringBufTest, SetLength)
{
    CStringBuf s("hello");
    ASSERT_TRUE(s.SetLength(2));
    EXPECT_EQ(Str(s), "he");
    // Growing makes room but adds no text: Length still stops at the first NUL, and the added
    // places, up to the terminator at index 6, must read as zero.
    ASSERT_TRUE(s.SetLength(6));
    EXPECT_EQ(s.Length(), 2);
    for (int i = 2; i <= 6; ++i) EXPECT_EQ(s.Text()[i], '\0') << i;
    EXPECT_FALSE(s.SetLength(-1));
    CStringBuf null;
    ASSERT_TRUE(null.SetLength(3));
    EXPECT_EQ(Str(null), "");
}

TEST(StringBufTest, AssignAndAppend)
{
    CStringBuf s("abc");
    ASSERT_TRUE(s.Assign(static_cast<const char*>(nullptr)));
    EXPECT_EQ(s.Text(), nullptr);
    s.Append("xy").Append(CStringBuf("z"));
    EXPECT_EQ(Str(s), "xyz");
    // Appending null changes nothing, whereas assigning null above made the text null.
    s.Append(static_cast<const char*>(nullptr));
    EXPECT_EQ(Str(s), "xyz");
    EXPECT_EQ(Str(s + "1"), "xyz1");
    EXPECT_EQ(Str(s + CStringBuf("2")), "xyz2");
    EXPECT_EQ(Str(s), "xyz");
    EXPECT_EQ(Str(CStringBuf() + "a"), "a");
}

TEST(StringBufTest, SourcesInsideTheOwnBufferAreSafe)
{
    CStringBuf s("directory/name");
    // The first ten characters are "directory/", so the source points at "name" in the very buffer
    // being replaced. Releasing that buffer before copying would read freed memory.
    ASSERT_TRUE(s.Assign(s.Text() + 10));
    EXPECT_EQ(Str(s), "name");
    s.Append(s.Text());
    EXPECT_EQ(Str(s), "namename");
    s.Append(s);
    EXPECT_EQ(Str(s), "namenamenamename");
    s = s;
    EXPECT_EQ(Str(s), "namenamenamename");
}

TEST(StringBufTest, OutOfMemoryLeavesTheTextUnchanged)
{
    CStringBuf s("keep");
    const char* before = s.Text();
    // The failure is armed anew before each operation, and the -1 below ends it so that it does
    // not reach later tests.
    QmHeapFailAfter(0);
    EXPECT_FALSE(s.Assign("other"));
    QmHeapFailAfter(0);
    EXPECT_FALSE(s.SetLength(10));
    QmHeapFailAfter(0);
    s.Append("more");
    QmHeapFailAfter(-1);
    // The same address shows that the buffer was kept, not replaced by an equal copy.
    EXPECT_EQ(s.Text(), before);
    EXPECT_EQ(Str(s), "keep");
}

} // namespace
