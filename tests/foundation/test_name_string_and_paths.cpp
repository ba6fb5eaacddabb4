/*
 * Checks strings that own a C heap buffer, the function that splits a path into three such
 * strings, and the lookup of the running program's directory. A string without text returns a null
 * pointer, which the tests keep apart from an empty text. Failure paths are reached by making the
 * heap refuse allocations with QmHeapFailAfter, and a test that does so turns the refusal off
 * again with -1 before it ends.
 */
#include "foundation/app_directory.h"
#include "foundation/heap.h"
#include "foundation/name_string.h"
#include "foundation/split_path.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Gives null a visible form, since a std::string must not be built from a null pointer and an
// empty result would hide the difference.
std::string Str(const CStringBuf& s)
{
    return s.Text() ? s.Text() : "<null>";
}

TEST(NameStringTest, AssignCopyAndNull)
{
    CNameString name;
    EXPECT_EQ(name.Text(), nullptr);
    EXPECT_EQ(name.Length(), 0);
    ASSERT_TRUE(name.Assign("Ground"));
    EXPECT_STREQ(name.Text(), "Ground");
    CNameString copy(name);
    EXPECT_NE(copy.Text(), name.Text());
    EXPECT_STREQ(copy.Text(), "Ground");
    // False here does not mean that the old text was kept: assigning null drops it. Running out of
    // memory also returns false but leaves the text alone.
    EXPECT_FALSE(copy.Assign(static_cast<const char*>(nullptr)));
    EXPECT_EQ(copy.Text(), nullptr);
    copy = name;
    EXPECT_STREQ(copy.Text(), "Ground");
    // "Ground" + 3 points at "und" in the buffer that is being replaced, so Assign must copy the
    // source before it releases that buffer.
    ASSERT_TRUE(name.Assign(name.Text() + 3)); // a source inside its own text
    EXPECT_STREQ(name.Text(), "und");
    ASSERT_TRUE(name.SetLength(1));
    EXPECT_STREQ(name.Text(), "u");
}

TEST(NameStringTest, TextLivesOnTheCHeap)
{
    // A plugin releases texts the editor allocated with free(), and the editor takes texts the
    // plugin made with malloc(): both must work.
    CNameString name;
    ASSERT_TRUE(name.Assign("from the editor"));
    char* text = const_cast<char*>(name.Text());
    // The name still holds the freed pointer. Until the memcpy below overwrites it, the name must
    // not be assigned to or destroyed, or the buffer would be freed twice.
    std::free(text);
    // Hand the name a malloc'd text as a plugin record would, through the raw layout.
    struct Layout { void* vtable; char* text; };
    // The name must consist of just the vtable pointer and the text pointer; the offset used below
    // relies on it.
    static_assert(sizeof(CNameString) == sizeof(Layout));
    // Six letters and the terminating NUL.
    char* fromPlugin = static_cast<char*>(std::malloc(7));
    std::memcpy(fromPlugin, "plugin", 7);
    std::memcpy(reinterpret_cast<char*>(&name) + offsetof(Layout, text), &fromPlugin, sizeof fromPlugin);
    EXPECT_STREQ(name.Text(), "plugin");
} // the destructor frees the plugin's text

TEST(NameStringTest, OutOfMemoryKeepsTheOldText)
{
    CNameString name;
    ASSERT_TRUE(name.Assign("old"));
    // Zero lets no further allocation succeed, so the very first one inside Assign fails.
    QmHeapFailAfter(0);
    EXPECT_FALSE(name.Assign("new"));
    QmHeapFailAfter(-1);
    EXPECT_STREQ(name.Text(), "old");
}

TEST(SplitPathTest, Splits)
{
    struct Case { const char* path; const char* directory; const char* name; const char* extension; };
    // The directory keeps its trailing separator, while the dot before the extension appears in no
    // output. Only dots after the directory count, so "a.b\\file" has no extension, and the last
    // of them splits: "tiles.v2.pcx" gives "tiles.v2" and "pcx".
    const Case cases[] = {
        {"C:\\work\\level1.qmws", "C:\\work\\", "level1", "qmws"},
        {"notes", "", "notes", ""},
        {"a.b\\file", "a.b\\", "file", ""},
        {"dir\\", "dir\\", "", ""},
        {"C:/x\\y.txt", "C:/", "x\\y", "txt"}, // the last slash wins over a later backslash
        {"/home/u/tiles.v2.pcx", "/home/u/", "tiles.v2", "pcx"},
        {".hidden", "", "", "hidden"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CStringBuf directory, name, extension;
        ASSERT_TRUE(SplitPath(c.path, directory, name, extension)) << c.path;
        // A missing part must be an empty text, not null: Str would turn null into "<null>" and
        // fail the comparison.
        EXPECT_EQ(Str(directory), c.directory) << c.path;
        EXPECT_EQ(Str(name), c.name) << c.path;
        EXPECT_EQ(Str(extension), c.extension) << c.path;
    }
}

TEST(SplitPathTest, FailsForNullAndOutOfMemory)
{
    CStringBuf directory, name, extension;
    EXPECT_FALSE(SplitPath(nullptr, directory, name, extension));
    QmHeapFailAfter(0);
    EXPECT_FALSE(SplitPath("a/b.c", directory, name, extension));
    QmHeapFailAfter(-1);
}

TEST(SplitPathTest, PathMayBeOneOfTheOutputs)
{
    CStringBuf directory("/data/maps/world.qmws"), name, extension;
    // The path points into the buffer of the first output, so all parts must be taken from it
    // before directory is overwritten.
    ASSERT_TRUE(SplitPath(directory.Text(), directory, name, extension));
    EXPECT_EQ(Str(directory), "/data/maps/");
    EXPECT_EQ(Str(name), "world");
    EXPECT_EQ(Str(extension), "qmws");
}

TEST(AppDirectoryTest, IsTheExecutablesDirectoryWithTrailingSlash)
{
    CStringBuf directory = GetAppDirectory();
    std::string text = Str(directory);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '/');
    EXPECT_EQ(text.back(), '/');
    char self[4096];
    // readlink adds no terminator, so one byte is held back for the NUL written below.
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    std::string exe(self);
    EXPECT_EQ(exe.substr(0, exe.rfind('/') + 1), text);
    // Ties the test to an executable named foundation_tests; renaming that target breaks this
    // line.
    EXPECT_EQ(access((text + "foundation_tests").c_str(), X_OK), 0);
}

} // namespace
