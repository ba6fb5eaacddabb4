// A Tiled export that fails leaves the folder exactly as it was: every file it would replace with
// its bytes, mode and owner, no new file, no temporary one. Each case makes one target or the
// folder unwritable after an earlier export left its files there.
#include "tests/exporters/folder_snapshot.h"
#include "tests/exporters/raw_tool_run.h"
#include "tests/exporters/tmx_test_workspace.h"
#include "tests/tools/test_cmd_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>

namespace {

namespace fs = std::filesystem;

// What exporting level.qmws to out/level.tmx writes, in the order the exporter stages it.
const char* const kTargets[] = {"level-tiles.png", "level-land_scape.png", "level.tmx", "level-Cave_Deeper_down.tmx",
                                "level-Corner.tmx"};

ToolRun Export(const std::string& workspace, const std::string& target, const RawRunOptions& options = {})
{
    return RunQmToolRaw({"export", workspace, "--plugin", "tmx", "-o", target}, options);
}

// An earlier export's files in out, each with its own bytes and mode.
void WriteEarlierExport(const TmxTestWorkspace& workspace, const std::string& out, mode_t mode)
{
    fs::create_directory(out);
    for (const char* target : kTargets) {
        // The text names its own target ("an earlier level.tmx"), so a file that was rewritten, or
        // swapped with another, can be told from an untouched one.
        workspace.dir.WriteFile("out/" + std::string(target), std::string("an earlier ") + target);
        ::chmod((out + "/" + target).c_str(), mode);
    }
}

// The folder is not empty, so neither a plain remove nor a rename over it can clear the way, and
// the snapshot also shows whether the file inside survived.
void PutFolderInTheWay(const std::string& path)
{
    fs::remove(path);
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "kept";
}

// The largest file an export of workspace writes: a file size limit one byte below it lets the
// export stage its smaller files before that one fails.
uint64_t LargestExportedFile(const TmxTestWorkspace& workspace)
{
    // The probe folder lies inside the workspace's own temporary directory and is removed again
    // before the size is returned.
    const std::string probe = workspace.dir.Path("probe");
    fs::create_directory(probe);
    EXPECT_EQ(Export(workspace.path, probe + "/level.tmx").exitCode, 0);
    uint64_t largest = 0;
    for (const auto& entry : fs::directory_iterator(probe)) largest = std::max<uint64_t>(largest, entry.file_size());
    fs::remove_all(probe);
    return largest;
}

TEST(TmxExportFailure, LeavesTheFolderExactlyAsItWas)
{
    // The cases below are filled in by position, so the order of these members matters: an empty
    // {} stands for default options where only the target differs.
    struct Case
    {
        std::string what;
        std::function<void(const std::string& out)> arrange;
        const char* message;
        RawRunOptions options{};
        std::string target = "out/level.tmx";
    };
    std::vector<Case> cases;
    // One case for each target puts the obstacle at each place in the staging order, from the
    // first file to the last.
    for (const char* target : kTargets)
        cases.push_back({std::string("a folder in the way of ") + target,
                         [target](const std::string& out) { PutFolderInTheWay(out + "/" + target); },
                         "a folder is in the way"});
    // The link leads to level.tmx beside it, an existing plain file, so a check that follows links
    // would see nothing wrong.
    cases.push_back({"a symbolic link in the way of level-Corner.tmx", [](const std::string& out) {
                         fs::remove(out + "/level-Corner.tmx");
                         fs::create_symlink("level.tmx", out + "/level-Corner.tmx");
                     }, "it is not a plain file"});
    cases.push_back({"the chosen folder is missing", [](const std::string&) {}, "No such file or directory", {},
                     "out/missing/level.tmx"});
    cases.push_back({"the chosen path names a folder", [](const std::string&) {}, "names a folder, not a file", {},
                     "out/"});
    // A limit of 1 is the smallest that works as one, since 0 means no limit.
    cases.push_back({"the disk is full at the first byte", [](const std::string&) {}, "File too large", {1}});
    {
        // The limit measured on this workspace is applied to another one built the same way. If
        // the largest file has 5000 bytes, the limit is 4999 and that file fails on its last byte,
        // after smaller ones fitted.
        TmxTestWorkspace probe;
        cases.push_back({"the disk is full at the largest file", [](const std::string&) {}, "File too large",
                         {LargestExportedFile(probe) - 1}});
    }
    // Root passes permission checks, so these cases need a user whom they bind. In their options
    // {0, true}, 0 sets no size limit and true asks for nobody.
    if (PermissionsCanBeTested()) {
        cases.push_back({"a read-only folder", [](const std::string& out) { ::chmod(out.c_str(), 0555); },
                         "Permission denied", {0, true}});
        // In a folder open to all, a rename would replace even a read-only file, because it needs
        // write permission on the folder alone. The refusal therefore has to come from the mode of
        // the file itself.
        cases.push_back({"a read-only earlier file among writable ones", [](const std::string& out) {
                             ::chmod(out.c_str(), 0777);
                             // The other targets are made writable for nobody too, which leaves
                             // level-land_scape.png as the one possible cause of the failure.
                             for (const char* target : kTargets) ::chmod((out + "/" + target).c_str(), 0666);
                             ::chmod((out + "/level-land_scape.png").c_str(), 0444);
                         }, "Permission denied", {0, true}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmxTestWorkspace workspace;
        // Run as nobody, qmtool must reach the workspace.
        ::chmod(workspace.dir.Path().c_str(), 0755);
        const std::string out = workspace.dir.Path("out");
        WriteEarlierExport(workspace, out, 0640);
        c.arrange(out);
        // Taken after arrange, so the obstacle counts as part of the state to keep, and over the
        // whole workspace directory, so a stray file outside out is noticed as well.
        const CFolderSnapshot before(workspace.dir.Path());
        const ToolRun run = Export(workspace.path, workspace.dir.Path(c.target), c.options);
        // Exit code 1 is qmtool's own failure; 126 or 127 would mean that the child could not
        // switch user or start it.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("ERROR : Can't export data"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(CFolderSnapshot(workspace.dir.Path()), before);
    }
}

TEST(TmxExportReplacing, KeepsEachReplacedFilesModeAndOwnerAndSaysWhichBesidesTheChosenOne)
{
    TmxTestWorkspace workspace;
    const std::string out = workspace.dir.Path("out");
    // Mode 0604 is one a usual umask does not give a new file (022 gives 0644), so finding it
    // afterwards shows that it was carried over.
    WriteEarlierExport(workspace, out, 0604);
    // level-Corner.tmx is new; the others are replaced, each with a mode (and, where the tests may
    // give one, an owner) of its own.
    fs::remove(out + "/level-Corner.tmx");
    ::chmod((out + "/level-land_scape.png").c_str(), 0660);
    // Giving a file away takes root, so under another user level.tmx keeps this process's owner
    // and the owner checks below compare that one.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (nobody) ::chown((out + "/level.tmx").c_str(), nobody->pw_uid, nobody->pw_gid);
    struct stat chosen{};
    ::stat((out + "/level.tmx").c_str(), &chosen);
    const ToolRun run = Export(workspace.path, out + "/level.tmx");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The umask can be read only by setting it, so it is set to 0 and put back at once. qmtool
    // inherits it, and with 022 the new level-Corner.tmx gets 0666 & ~022 = 0644.
    const mode_t umaskNow = ::umask(0);
    ::umask(umaskNow);
    // saidReplaced is false for two reasons: level.tmx is the file the user chose, and
    // level-Corner.tmx did not exist before.
    struct Case { const char* file; mode_t mode; bool saidReplaced; };
    const Case cases[] = {{"level-tiles.png", 0604, true},
                          {"level-land_scape.png", 0660, true},
                          {"level.tmx", 0604, false},
                          {"level-Cave_Deeper_down.tmx", 0604, true},
                          {"level-Corner.tmx", 0666 & ~umaskNow, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = out + "/" + c.file;
        struct stat s{};
        ASSERT_EQ(::stat(path.c_str(), &s), 0);
        // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
        // bits.
        EXPECT_EQ(s.st_mode & 07777, c.mode);
        EXPECT_NE(ReadWholeFile(path), std::string("an earlier ") + c.file);
        // The line break after the path makes the whole name match, not just the start of a longer
        // one.
        const bool said = run.err.find("Tiled map exporter: replaced " + path + "\n") != std::string::npos;
        EXPECT_EQ(said, c.saidReplaced) << run.err;
    }
    struct stat after{};
    ::stat((out + "/level.tmx").c_str(), &after);
    EXPECT_EQ(after.st_uid, chosen.st_uid);
    EXPECT_EQ(after.st_gid, chosen.st_gid);
    // No temporary file or kept-aside copy is left.
    EXPECT_EQ(FilesIn(out).size(), std::size(kTargets));
}

TEST(TmxExportFailure, AWorkspaceWithNothingToExportFailsAndWritesNothing)
{
    using namespace qmws;
    const std::string tileSets = Chunk(kTileSets, I32(1) + Str("tiles.pcx"));
    const std::string layers = Chunk(kLayers, I32(1) + Layer("Ground", 1, 1, {Block(0, 0, 0)}));
    // The size in the last message follows from the entry: 2147483000 / 8 = 268435375 whole blocks
    // to the right, plus the one block of Ground, makes 268435376.
    struct Case { const char* what; std::string bytes; const char* message; };
    // An entry two billion pixels to the right makes a map of 2^28 blocks a line.
    const Case cases[] = {
        {"tile sets and layers but no maps",
         File({Chunk(kDirectories, I32(0)), tileSets, layers, Chunk(kMaps, I32(0))}),
         "Tiled map exporter: the workspace has no maps to export\n"},
        {"an empty workspace", File({}), "Tiled map exporter: the workspace has no maps to export\n"},
        {"a map too large for a TMX file",
         File({Chunk(kDirectories, I32(0)), tileSets, layers,
               Chunk(kMaps, I32(1) + Map("Wide", {{{true, 2147483000, 0, "Ground"}}}, 0, 0))}),
         "Tiled map exporter: map Wide is too large for a TMX file: 268435376 x 1 blocks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TmxTestWorkspace workspace;
        const std::string path = workspace.dir.WriteFile("nothing.qmws", c.bytes);
        fs::create_directory(workspace.dir.Path("out"));
        // The workspace file and the empty out folder are already in place here, so anything the
        // export adds makes the snapshots differ.
        const CFolderSnapshot before(workspace.dir.Path());
        const ToolRun run = Export(path, workspace.dir.Path("out/nothing.tmx"));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(CFolderSnapshot(workspace.dir.Path()), before);
    }
}

} // namespace
