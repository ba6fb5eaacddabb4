/*
 * Pins down what a directory scan hands to its callback, in which order and with what result, on a
 * real folder tree built anew for each test. Run turns a scan into a list of directory and name
 * pairs, and the tests mostly compare that list whole, so a wrong order fails as well as a wrong
 * entry. The links some tests need are added to the tree before they scan.
 */
#include "foundation/directory_scan.h"

#include "tests/support/temp_dir_helpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Found = std::vector<std::pair<std::string, std::string>>;

class DirectoryScanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        // The closing slash is the form in which the scan reports directories, so expected pairs
        // can be made by appending to root.
        root = temp.Path("Plugins") + "/";
        for (const char* dir : {"Plugins/sub/deeper", "Plugins/x.so", "Plugins/a_dir"})
            std::filesystem::create_directories(temp.Path(dir));
        for (const char* file : {"Plugins/z.so", "Plugins/a.so", "Plugins/readme.txt", "Plugins/sub/b.so",
                                 "Plugins/sub/deeper/c.so", "Plugins/x.so/inner.so", "Plugins/a_dir/d.so"})
            temp.WriteFile(file, "x");
    }

    // With stopAfter = 4 the callback returns false on the fourth pair, which is still collected;
    // 0 lets the scan run to its end.
    static Found Run(const CDirectoryScan& scan, bool* result = nullptr, size_t stopAfter = 0)
    {
        Found found;
        bool ok = scan.Scan([&](const char* directory, const char* name) {
            found.emplace_back(directory, name);
            return stopAfter == 0 || found.size() < stopAfter;
        });
        if (result) *result = ok;
        return found;
    }

    CTestTempDir temp;
    std::string root;
};

TEST_F(DirectoryScanTest, RecursiveScanOwnFilesFirstInSortedOrder)
{
    CDirectoryScan scan("*.so", root.c_str(), 1);
    bool ok = false;
    Found found = Run(scan, &ok);
    EXPECT_TRUE(ok);
    // A directory's own files come before its subdirectories at each level: z.so precedes
    // a_dir/d.so, though plain sorting would put it last.
    const Found expected = {
        {root, "a.so"},
        {root, "z.so"},
        {root + "a_dir/", "d.so"},
        {root + "sub/", "b.so"},
        {root + "sub/deeper/", "c.so"},
        {root + "x.so/", "inner.so"}, // a directory named like a match is scanned, not handed over
    };
    EXPECT_EQ(found, expected);
}

TEST_F(DirectoryScanTest, WithoutRecursionOnlyTheGivenDirectory)
{
    CDirectoryScan scan("*.so", root.c_str(), 0);
    const Found expected = {{root, "a.so"}, {root, "z.so"}};
    EXPECT_EQ(Run(scan), expected);
}

TEST_F(DirectoryScanTest, CallbackCanStopTheScan)
{
    CDirectoryScan scan("*.so", root.c_str(), 1);
    // Starting from true shows that the false below came from the scan.
    bool ok = true;
    Found found = Run(scan, &ok, 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(found, (Found{{root, "a.so"}}));
    ok = true;
    // The fourth match is sub/b.so, with sub/deeper and x.so still unvisited.
    found = Run(scan, &ok, 4); // a stop inside a subdirectory ends the whole scan
    EXPECT_FALSE(ok);
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(DirectoryScanTest, RelativeAndMissingDirectories)
{
    // The working directory belongs to the whole process, so it is kept here to be put back at the
    // end.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    {
        // The relative path must come back absolute and with its ".." resolved, or it would not
        // equal root.
        CDirectoryScan relative("*.txt", "Plugins/sub/..", 1);
        EXPECT_EQ(Run(relative), (Found{{root, "readme.txt"}}));
        // A null directory means the current one.
        CDirectoryScan current("*.so", nullptr, 0);
        EXPECT_TRUE(Run(current).empty()); // the temp directory itself holds only Plugins/
        CDirectoryScan missing("*.so", "no-such-dir", 1);
        bool ok = false;
        EXPECT_TRUE(Run(missing, &ok).empty());
        // A missing directory counts as having nothing to hand over, not as a stopped scan.
        EXPECT_TRUE(ok);
    }
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_EQ(std::string(after), temp.Path());
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(DirectoryScanTest, LinkedDirectoriesAreNotEnteredSoLoopsEnd)
{
    // This link leads back to the folder above it, so following it would never end. The link to a
    // file is still handed over, under its own name.
    std::filesystem::create_directory_symlink(root, temp.Path("Plugins/sub/loop"));
    std::filesystem::create_symlink(root + "a.so", temp.Path("Plugins/sub/linked.so"));
    std::string sub = root + "sub"; // the scan keeps the pointer, so the text must outlive it
    CDirectoryScan scan("*.so", sub.c_str(), 1);
    const Found expected = {{root + "sub/", "b.so"}, {root + "sub/", "linked.so"}, {root + "sub/deeper/", "c.so"}};
    EXPECT_EQ(Run(scan), expected);
}

TEST_F(DirectoryScanTest, LinksThatLeadNowhereAreHandedOverOnlyWhenAsked)
{
    // One link points to a missing file and the other to itself, so neither leads to a file.
    std::filesystem::create_symlink(temp.Path("nowhere.so"), temp.Path("Plugins/sub/dangling.so"));
    std::filesystem::create_symlink(root + "sub/loop.so", temp.Path("Plugins/sub/loop.so"));
    std::string sub = root + "sub";
    CDirectoryScan scan("*.so", sub.c_str(), 0);
    EXPECT_EQ(Run(scan), (Found{{root + "sub/", "b.so"}}));
    scan.SetIncludeBrokenLinks(true);
    const Found expected = {{root + "sub/", "b.so"}, {root + "sub/", "dangling.so"}, {root + "sub/", "loop.so"}};
    EXPECT_EQ(Run(scan), expected);
}

} // namespace
