/*
 * Checks the chunk container by writing it to a temporary directory, reading it back and comparing
 * with bytes built by hand. A container is a 16-byte header (magic, type, version, chunk count)
 * followed by records of id, size and data. AddChunk makes the chunk that AppendToChunk then
 * fills, Write puts the whole on disk, and Read replaces what an object holds. Failures come from
 * damaged bytes, bad paths, refused allocations and a simulated full disk. The last two are
 * switches outside the objects under test, so each fixture resets its own in TearDown.
 */
#include "workspace/chunk_file.h"

#include "foundation/heap.h"
#include "tests/support/temp_dir_helpers.h"
#include "tests/workspace/saving_support.h"
#include "tests/workspace/workspace_file_bytes.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using qmws::Chunk;
using qmws::Header;
using qmws::kWorkspaceType;
using qmws::U32;

// Turns a chunk into a string by pointer and size, so zero bytes inside it survive. A null pointer
// gives "", which means an empty chunk and an index past the end look alike here; tests that must
// tell them apart check ChunkCount or ChunkSize.
std::string ChunkBytes(const CChunkFile& file, uint32_t index)
{
    const uint8_t* data = file.ChunkData(index);
    return data ? std::string(reinterpret_cast<const char*>(data), file.ChunkSize(index)) : std::string();
}

class ChunkFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    // The failure setting outlives the test that made it, so it is reset here, where it also
    // happens after an ASSERT has ended a test early.
    void TearDown() override { QmHeapFailAfter(-1); }

    // Bytes `file` writes.
    std::string Written(const CChunkFile& file)
    {
        // The name is the same on every call, so a second call in one test replaces the first
        // output. The write is checked with EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        std::string path = temp.Path("out.bin");
        EXPECT_TRUE(file.Write(path.c_str()));
        return ReadWholeFile(path);
    }

    CTestTempDir temp;
};

TEST_F(ChunkFileTest, EmptyContainerIsSixteenBytes)
{
    // The four bytes of the type all differ, so a wrong byte order would show: 0x11223344 must
    // come out as 44 33 22 11. The expected string is given its length, 16, because it would
    // otherwise end at the first zero byte.
    CChunkFile file(0x11223344, 7);
    EXPECT_EQ(file.Magic(), 0x0CAFA007u);
    // The magic number 0x0CAFA007, little-endian, then type, version and a zero count.
    EXPECT_EQ(Written(file), std::string("\x07\xA0\xAF\x0C\x44\x33\x22\x11\x07\0\0\0\0\0\0\0", 16));
}

TEST_F(ChunkFileTest, ReadAlsoAcceptsTheMagicWithSwappedMiddleBytes)
{
    // Only the magic is exchanged: substr(4) keeps the type, version and count of a normal header.
    // Read as little-endian, these four bytes are 0x0CFAA007 instead of 0x0CAFA007.
    std::string path = temp.WriteFile("swapped.bin", std::string("\x07\xA0\xFA\x0C", 4) + Header(1).substr(4) + Chunk(4, "ok"));
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_EQ(ChunkBytes(file, 0), "ok");
    EXPECT_EQ(file.Magic(), 0x0CAFA007u); // and it writes the usual form again
}

TEST_F(ChunkFileTest, OneChunkWorkspaceIs28Bytes)
{
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(0xF1730000));
    uint32_t zero = 0;
    ASSERT_TRUE(file.AppendToChunk(&zero, 4));
    std::string bytes = Written(file);
    // 16 bytes of header, 8 for the chunk's id and size, and 4 of data.
    EXPECT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes, Header(1) + Chunk(0xF1730000, std::string(4, '\0')));
}

TEST_F(ChunkFileTest, AppendNeedsAChunkBytesAndACount)
{
    CChunkFile file(kWorkspaceType, 1);
    const char bytes[] = "abc";
    EXPECT_FALSE(file.AppendToChunk(bytes, 3)); // no current chunk
    ASSERT_TRUE(file.AddChunk(1));
    // A refused append must leave no trace: the chunk exists but still has size 0 and a null data
    // pointer.
    EXPECT_FALSE(file.AppendToChunk(bytes, 0));
    EXPECT_FALSE(file.AppendToChunk(nullptr, 3));
    EXPECT_EQ(file.ChunkSize(0), 0u);
    EXPECT_EQ(file.ChunkData(0), nullptr);
    file.Clear();
    EXPECT_EQ(file.ChunkCount(), 0u);
    EXPECT_FALSE(file.AppendToChunk(bytes, 3)); // Clear drops the current chunk too
}

TEST_F(ChunkFileTest, AppendsGoToTheNewestChunkAndAccessorsCheckTheIndex)
{
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(5));
    ASSERT_TRUE(file.AppendToChunk("ab", 2));
    // The id is used twice on purpose. AddChunk starts a new chunk instead of finding the old one,
    // so "c" and "de" join in the chunk at index 1 and "ab" stays alone at index 0.
    ASSERT_TRUE(file.AddChunk(5));
    ASSERT_TRUE(file.AppendToChunk("c", 1));
    ASSERT_TRUE(file.AppendToChunk("de", 2));
    EXPECT_EQ(file.ChunkCount(), 2u);
    EXPECT_EQ(ChunkBytes(file, 0), "ab");
    EXPECT_EQ(ChunkBytes(file, 1), "cde");
    // With two chunks, index 2 is the first one past the end. The accessors answer 0 or null
    // there, so an id of 0 does not prove that a chunk exists.
    EXPECT_EQ(file.ChunkId(2), 0u);
    EXPECT_EQ(file.ChunkData(2), nullptr);
    EXPECT_EQ(file.ChunkSize(2), 0u);
}

TEST_F(ChunkFileTest, RoundTripKeepsOrderDuplicatesAndLargeChunks)
{
    CChunkFile out(kWorkspaceType, 3);
    std::string large;
    ASSERT_TRUE(out.AddChunk(0x7A440000));
    // 50000 appends of 4 bytes make one chunk of 200000 bytes, so the buffer has to grow while
    // keeping what it holds. The raw memory of i is compared with U32(i), which needs a machine
    // with the same byte order as U32.
    for (uint32_t i = 0; i < 50000; ++i) {
        ASSERT_TRUE(out.AppendToChunk(&i, 4));
        large += U32(i);
    }
    ASSERT_TRUE(out.AddChunk(0x64AF0000));
    // The 10 bytes are nine characters and the terminating zero, which must survive the round trip
    // too.
    ASSERT_TRUE(out.AppendToChunk("tiles.pcx", 10));
    ASSERT_TRUE(out.AddChunk(0x64AF0000));
    ASSERT_TRUE(out.AddChunk(0x3A850000)); // an empty chunk is written with size 0
    std::string path = temp.Path("round.qmws");
    ASSERT_TRUE(out.Write(path.c_str()));
    EXPECT_EQ(ReadWholeFile(path).size(), 16u + 4 * 8 + large.size() + 10);

    // Starts with type 0 and version 0, so the values checked below can only have come from the
    // file.
    CChunkFile in(0, 0);
    ASSERT_TRUE(in.Read(path.c_str()));
    EXPECT_EQ(in.FileType(), kWorkspaceType);
    EXPECT_EQ(in.Version(), 3u);
    ASSERT_EQ(in.ChunkCount(), 4u);
    const uint32_t ids[] = {0x7A440000, 0x64AF0000, 0x64AF0000, 0x3A850000};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(in.ChunkId(i), ids[i]);
    EXPECT_EQ(ChunkBytes(in, 0), large);
    EXPECT_EQ(ChunkBytes(in, 1), std::string("tiles.pcx", 10));
    EXPECT_EQ(in.ChunkSize(2), 0u);
    EXPECT_EQ(in.ChunkSize(3), 0u);
    // The last chunk read is the current one.
    ASSERT_TRUE(in.AppendToChunk("x", 1));
    EXPECT_EQ(ChunkBytes(in, 3), "x");
}

TEST_F(ChunkFileTest, ReadAcceptsAnyTypeAndVersionAndIgnoresTrailingBytes)
{
    // The count of 1 ends the reading after "xyz". The eight bytes that follow are as long as a
    // record header, yet must not become a second chunk.
    std::string path = temp.WriteFile("other.bin", Header(1, 0xDEADBEEF, 99) + Chunk(9, "xyz") + "trailing");
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.Read(path.c_str()));
    EXPECT_EQ(file.FileType(), 0xDEADBEEFu);
    EXPECT_EQ(file.Version(), 99u);
    ASSERT_EQ(file.ChunkCount(), 1u);
    EXPECT_EQ(ChunkBytes(file, 0), "xyz");
}

TEST_F(ChunkFileTest, BadFilesFailCleanly)
{
    const std::string good = Header(2) + Chunk(1, "abcd") + Chunk(2, "efgh");
    // chunksKept is how many complete chunks stay in the object although Read returns false, and
    // firstSize is the size of the first of them. With a count of 3 but only two records, for
    // example, both chunks stay.
    struct Case { const char* what; std::string bytes; uint32_t chunksKept; uint32_t firstSize; };
    const Case cases[] = {
        {"empty file", "", 0, 0},
        {"wrong magic", U32(0x0CAFA008) + good.substr(4), 0, 0},
        {"magic only", good.substr(0, 4), 0, 0},
        {"short header", good.substr(0, 15), 0, 0},
        {"ends inside a record header", good.substr(0, 16 + 6), 0, 0},
        {"ends inside the first chunk's data", good.substr(0, 16 + 8 + 3), 0, 0},
        {"ends inside the second chunk's data", good.substr(0, good.size() - 1), 1, 4},
        {"count larger than the file can hold", Header(0xFFFFFFFF) + Chunk(1, "abcd"), 0, 0},
        {"count one too many", Header(3) + Chunk(1, "abcd") + Chunk(2, "efgh"), 2, 4},
        {"size larger than the file", Header(1) + U32(1) + U32(0xFFFFFFF0) + "abcd", 0, 0},
        {"second size past the end", Header(2) + Chunk(1, "ab") + U32(2) + U32(0x7FFFFFFF) + "zz", 1, 2},
    };
    for (const Case& c : cases) {
        std::string path = temp.WriteFile("bad.bin", c.bytes);
        CChunkFile file(kWorkspaceType, 1);
        // Taken just before Read, so that the difference counts its allocations alone. A header
        // that claims 0xFFFFFFFF chunks but yields none may cost two at most.
        uint64_t allocationsBefore = QmHeapAllocationCount();
        EXPECT_FALSE(file.Read(path.c_str())) << c.what;
        EXPECT_EQ(file.ChunkCount(), c.chunksKept) << c.what;
        // Only the chunk list and the bytes of chunks the file really holds were allocated.
        EXPECT_LE(QmHeapAllocationCount() - allocationsBefore, 2 + c.chunksKept) << c.what;
        if (c.chunksKept) {
            EXPECT_EQ(file.ChunkSize(0), c.firstSize) << c.what;
        }
    }
}

TEST_F(ChunkFileTest, ReadFailsForMissingPathsAndDirectories)
{
    CChunkFile file(kWorkspaceType, 1);
    EXPECT_FALSE(file.Read(nullptr));
    EXPECT_FALSE(file.Read(temp.Path("missing.qmws").c_str()));
    // On Linux a directory can be opened for reading and only the read itself fails, so a
    // successful open is not proof of a file.
    EXPECT_FALSE(file.Read(temp.Path().c_str()));
}

TEST_F(ChunkFileTest, ReadReplacesWhatWasHeld)
{
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(1));
    ASSERT_TRUE(file.AddChunk(2));
    std::string path = temp.WriteFile("one.bin", Header(1) + Chunk(3, "q"));
    ASSERT_TRUE(file.Read(path.c_str()));
    ASSERT_EQ(file.ChunkCount(), 1u);
    EXPECT_EQ(file.ChunkId(0), 3u);

    // At 19 bytes this is longer than a header, so it is refused for its magic and not its length.
    // The chunk held before is gone even though the read failed.
    std::string bad = temp.WriteFile("bad.bin", "nonsense bytes here");
    EXPECT_FALSE(file.Read(bad.c_str()));
    EXPECT_EQ(file.ChunkCount(), 0u);
}

TEST_F(ChunkFileTest, OutOfMemoryLeavesChunksUnchanged)
{
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(1));
    ASSERT_TRUE(file.AppendToChunk("abc", 3));

    // The first number is how many allocations still succeed, the second how many are refused
    // after them. Going from 3 to 103 bytes makes two attempts, and refusing both makes the append
    // fail.
    QmHeapFailAfter(0, 2); // neither the doubled buffer nor the exact size can be had
    std::vector<char> big(100, 'x');
    EXPECT_FALSE(file.AppendToChunk(big.data(), uint32_t(big.size())));
    EXPECT_EQ(ChunkBytes(file, 0), "abc");

    QmHeapFailAfter(0, 1); // the doubled buffer is refused, the exact size is enough
    EXPECT_TRUE(file.AppendToChunk(big.data(), uint32_t(big.size())));
    EXPECT_EQ(file.ChunkSize(0), 103u);

    // Adds 30 chunks to the first, 31 in all, with id n at index n - 1. The single refusal set
    // above was used up by the append, so these succeed.
    for (uint32_t id = 2; id <= 31; ++id) ASSERT_TRUE(file.AddChunk(id));
    QmHeapFailAfter(0, 1); // the 32nd chunk needs a second block of the chunk list, which is refused
    EXPECT_FALSE(file.AddChunk(32));
    EXPECT_EQ(file.ChunkCount(), 31u);
    EXPECT_TRUE(file.AppendToChunk("d", 1)); // chunk 31 is still the current one
    EXPECT_EQ(ChunkBytes(file, 30), "d");

    std::string path = temp.WriteFile("alloc.bin", Header(1) + Chunk(1, "abcd"));
    QmHeapFailAfter(1, 1); // the list grows, the chunk's bytes are refused
    EXPECT_FALSE(file.Read(path.c_str()));
    // Either outcome is accepted, the chunk listed without its bytes or not listed at all;
    // ChunkSize(0) is 0 in both.
    EXPECT_LE(file.ChunkCount(), 1u);
    EXPECT_EQ(file.ChunkSize(0), 0u);
}

TEST_F(ChunkFileTest, FailedWriteLeavesTheTargetAndNoPartialFile)
{
    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(1));
    ASSERT_TRUE(file.AppendToChunk("abcd", 4));
    EXPECT_FALSE(file.Write(nullptr));
    EXPECT_FALSE(file.Write(""));
    // Write does not create missing directories.
    EXPECT_FALSE(file.Write(temp.Path("no-such-dir/out.qmws").c_str()));

    // A directory in the way: the finished bytes cannot replace it.
    std::filesystem::create_directory(temp.Path("taken"));
    EXPECT_FALSE(file.Write(temp.Path("taken").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path("taken")));
    EXPECT_EQ(EntryNames(temp.Path()), std::set<std::string>{"taken"}); // no temporary file is left
}

TEST_F(ChunkFileTest, WriteReplacesAnExistingFileKeepingModeAndLinks)
{
    // The old content is 100 bytes and the new only 16, so any remainder of the old file would
    // show in the comparison.
    std::string real = temp.WriteFile("real.qmws", std::string(100, 'o'));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::string link = temp.Path("link.qmws");
    std::filesystem::create_symlink(real, link);

    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.Write(link.c_str()));
    // Writing through the link must change the file it points to. Renaming a new file onto the
    // link's own path would turn the link into a plain file and leave real.qmws as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real), Header(0));
    struct stat info;
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace

namespace {

class ChunkFileReasonTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    // The limit is set through a static function and so applies beyond one object; it is lifted
    // here for the tests that follow.
    void TearDown() override { CChunkFile::SimulateDiskFull(-1); }
    CTestTempDir temp;
};

TEST_F(ChunkFileReasonTest, FailedReadsSayWhy)
{
    const std::string good = Header(1) + Chunk(1, "abcd");
    temp.WriteFile("good.qmws", good);
    struct Case { const char* what; std::string path; std::string reason; };
    // The magic decides between the two texts of the class. The first 10 bytes of a good file
    // carry it, so that file counts as truncated, while an empty file or plain text is no
    // workspace at all.
    const Case cases[] = {
        {"missing file", temp.Path("missing.qmws"), "No such file or directory"},
        {"directory", temp.Path(), "Is a directory"},
        {"path through a file", temp.Path("good.qmws/inner.qmws"), "Not a directory"},
        {"empty file", temp.WriteFile("empty.qmws", ""), CChunkFile::kNotAWorkspaceText},
        {"text file", temp.WriteFile("notes.qmws", "hello, this is text"), CChunkFile::kNotAWorkspaceText},
        {"header cut short", temp.WriteFile("short.qmws", good.substr(0, 10)), CChunkFile::kTruncatedText},
        {"chunk cut short", temp.WriteFile("cut.qmws", good.substr(0, good.size() - 1)), CChunkFile::kTruncatedText},
        {"count past the end", temp.WriteFile("count.qmws", Header(9) + Chunk(1, "abcd")), CChunkFile::kTruncatedText},
    };
    for (const Case& c : cases) {
        CChunkFile file(kWorkspaceType, 1);
        EXPECT_FALSE(file.Read(c.path.c_str())) << c.what;
        EXPECT_EQ(file.GetErrorText(), c.reason) << c.what;
    }
    CChunkFile file(kWorkspaceType, 1);
    EXPECT_TRUE(file.Read(temp.Path("good.qmws").c_str()));
    EXPECT_EQ(file.GetErrorText(), "");
}

TEST_F(ChunkFileReasonTest, FailedWritesSayWhyAndKeepTheOldFile)
{
    const std::string old = Header(1) + Chunk(7, "previous content");
    std::string target = temp.WriteFile("level.qmws", old);
    std::string blocker = temp.WriteFile("blocker", "a file where a directory should be");
    std::filesystem::create_directory(temp.Path("folder"));

    CChunkFile file(kWorkspaceType, 1);
    ASSERT_TRUE(file.AddChunk(1));
    std::vector<char> big(100000, 'x');
    ASSERT_TRUE(file.AppendToChunk(big.data(), uint32_t(big.size())));

    struct Case { const char* what; std::string path; int64_t diskBytes; std::string reason; };
    // A diskBytes of -1 sets no limit. The file would take 16 + 8 + 100000 bytes, so a limit of 10
    // stops inside the header and 50000 inside the chunk's data.
    const Case cases[] = {
        {"no name", "", -1, CChunkFile::kNoFileNameText},
        {"directory part is a file", blocker + "/level.qmws", -1, "Not a directory"},
        {"missing directory", temp.Path("nowhere/level.qmws"), -1, "No such file or directory"},
        {"target is a directory", temp.Path("folder"), -1, "Is a directory"},
        {"disk full in the header", target, 10, "No space left on device"},
        {"disk full in the data", target, 50000, "No space left on device"},
    };
    for (const Case& c : cases) {
        CChunkFile::SimulateDiskFull(c.diskBytes);
        EXPECT_FALSE(file.Write(c.path.c_str())) << c.what;
        // Lifted before the checks, so the reason must have been stored when the write failed.
        CChunkFile::SimulateDiskFull(-1);
        EXPECT_EQ(file.GetErrorText(), c.reason) << c.what;
        // Checked for every case, also those aimed at another path: no failed write may touch the
        // old file.
        EXPECT_EQ(ReadWholeFile(target), old) << c.what;
    }
    EXPECT_EQ(EntryNames(temp.Path()), (std::set<std::string>{"level.qmws", "blocker", "folder"}));

    // The same object writes successfully after six failures, which shows that its chunks are
    // intact and that success clears the earlier error text.
    EXPECT_TRUE(file.Write(target.c_str()));
    EXPECT_EQ(file.GetErrorText(), "");
    EXPECT_EQ(ReadWholeFile(target).size(), 16u + 8 + big.size());
}

} // namespace
