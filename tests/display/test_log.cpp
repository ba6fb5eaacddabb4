/*
 * Tests the log writer, which formats a line into a message buffer of limited length and appends
 * it to a log file when one is named. The message and the file are checked separately, since the
 * message is filled even when there is no file or it cannot be opened. Several logs may share one
 * file, and their lines then appear in the order of the calls.
 */
#include "display/log.h"
#include "display/pixels_dx.h"
#include "tests/display/display_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using LogTest = DisplayTest;

TEST_F(LogTest, FormatLengthLimits)
{
    struct Case
    {
        std::string format;
        bool written;
    };
    // A format of up to 510 characters is accepted and one of 511 is refused. A refused format
    // changes neither the message nor the file, while an empty one is accepted and clears the
    // message.
    const Case cases[] = {
        {std::string(510, 'a'), true},
        {std::string(511, 'b'), false},
        {std::string(600, 'c'), false},
        {"", true},
    };
    for (const Case& c : cases) {
        // A second log on a file already started in this run keeps its lines, so the file must be
        // deleted by hand between cases.
        std::remove(LogPath().c_str());
        sdm_cLog log(LogPath().c_str());
        log.write("%s", "previous");
        log.write(c.format.c_str());
        EXPECT_STREQ(log.getMessage(), c.written ? c.format.c_str() : "previous") << c.format.size();
        EXPECT_EQ(LogText(), "previous" + (c.written ? c.format : std::string())) << c.format.size();
    }
    sdm_cLog log;
    log.write("kept");
    // A null format is ignored and the earlier message stays.
    log.write(nullptr);
    EXPECT_STREQ(log.getMessage(), "kept");
}

TEST_F(LogTest, LongResultsAreCutTo511Characters)
{
    sdm_cLog log(LogPath().c_str());
    const std::string long_(700, 'x');
    // The format has just 3 characters and passes the length check; it is the 701-character result
    // that is cut to 511, which drops the exclamation mark in both message and file.
    log.write("%s!", long_.c_str());
    EXPECT_EQ(std::string(log.getMessage()), std::string(511, 'x'));
    EXPECT_EQ(LogText(), std::string(511, 'x'));
}

TEST_F(LogTest, WithoutLogFileOnlyTheMessageIsFilled)
{
    sdm_cLog log;
    EXPECT_EQ(log.getLogFile(), nullptr);
    log.write("value %d\n", 42);
    EXPECT_STREQ(log.getMessage(), "value 42\n");
    EXPECT_EQ(ReadWholeFile(LogPath()), "");
}

TEST_F(LogTest, LogFileStartsFreshAndEveryLineIsAppendedAndClosed)
{
    m_dir.WriteFile("trace.log", "old run\n");
    sdm_cLog first(LogPath().c_str());
    EXPECT_EQ(LogText(), "") << "naming a log file deletes the old one";
    EXPECT_STREQ(first.getLogFile(), LogPath().c_str());
    first.write("one\n");
    EXPECT_EQ(LogText(), "one\n") << "the line is on disk as soon as it is written";
    m_dir.WriteFile("other.log", "old run\n");
    // A null name is accepted like no name at all, and a file can still be given later.
    sdm_cLog second(nullptr);
    second.setLogFile(m_dir.Path("other.log").c_str());
    EXPECT_EQ(ReadWholeFile(m_dir.Path("other.log")), "") << "setLogFile starts a fresh log too";
    second.setLogFile(LogPath().c_str());
    EXPECT_EQ(LogText(), "one\n") << "a log already started in this run keeps its lines";
    sdm_cLog third(LogPath().c_str());
    // Three logs write to the same file in turn. Because the file is opened for appending and
    // closed for each line, none overwrites another's text.
    first.write("two\n");
    second.write("three\n");
    third.write("four\n");
    EXPECT_EQ(LogText(), "one\ntwo\nthree\nfour\n");
}

TEST_F(LogTest, UnwritableLogFileDropsTheLine)
{
    sdm_cLog log(m_dir.Path().c_str()); // a directory cannot be opened for appending
    log.write("lost\n");
    // The message is filled although the file cannot be opened, and write gives the caller no sign
    // of the failure.
    EXPECT_STREQ(log.getMessage(), "lost\n");
}

TEST_F(LogTest, FrenchLinesKeepTheirLatin1Byte)
{
    CreateDevice();
    sdm_cPixelsDx pixels(false, LogPath().c_str(), false);
    ASSERT_TRUE(pixels.setGeometry(2, 2, 32));
    pixels.m_pddSurface->Lose();
    // Losing the surface alone would lead to a successful restore; refusing the restore as well
    // brings out the French error line.
    sdm_cTestSeams::Fail(sdm_eSeam::RestoreSurface);
    EXPECT_EQ(pixels.drawBegin(), nullptr);
    // The byte 0xE9 is the Latin-1 e with acute accent, which UTF-8 would store as two bytes. The
    // literal is split after it because a hex escape takes in every hex digit that follows, and
    // the next letter is an e.
    EXPECT_EQ(LogText(), "\n\tWARNING : sdm_cPixelsDx::lockSurface() : Surface perdue...[Restitution de la surface]\n"
                         "\t\tERROR...Surface non restitu\xE9"
                         "e.\n");
}

} // namespace
