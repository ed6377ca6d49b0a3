/*
 * Runs a frame-by-frame XML log against real files: what stays on a full disk, which paths are
 * reported as unwritable, when an earlier file is replaced, and how files roll over by day or
 * size. The tests pass small frame blocks to the log, then read the files back and either compare
 * the bytes or parse them into frame numbers. Checks that need a mount are skipped when it cannot
 * be made.
 */
#include "vyrFrameLogFile.h"

#include "MountedFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Head is 28 bytes and Tail 7; the sizes expected below are built from them. A log still open has
// no Tail yet, so it parses only once Tail is added.
const std::string Head = "<?xml version=\"1.0\"?>\n<Log>\n";
const std::string Tail = "</Log>\n";

std::string readFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so callers cannot tell a missing file
    // from an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    // Replaces what the file held. The temporary stream closes at the end of the statement, so the
    // text can be read back right after.
    std::ofstream(path, std::ios::binary) << text;
}

// With a one-digit frame number a block is 24 bytes plus the padding, so 990 gives 1014.
std::string block(int frame, std::size_t padding = 0)
{
    return " <Frame id=\"" + std::to_string(frame) + "\">" + std::string(padding, '.') + "</Frame>\n";
}

// The frame numbers of a well-formed log; nothing when it is not one.
std::vector<int> framesOf(const std::string& text)
{
    std::vector<int> frames;
    QDomDocument document;
    // A block cut short or a missing end tag fails the whole parse, so the frames before the
    // damage are not returned either.
    if (!document.setContent(QByteArray::fromStdString(text)))
        return frames;
    for (QDomElement frame = document.documentElement().firstChildElement(); !frame.isNull();
         frame = frame.nextSiblingElement())
        frames.push_back(frame.attribute(QStringLiteral("id")).toInt());
    return frames;
}

class FrameLogFile : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    std::string dir() const { return folder.path().toStdString(); }
};

} // namespace

TEST_F(FrameLogFile, FullDiskKeepsTheFileWholeUpToItsLastFrameAndGoesOnWhenSpaceComesBack)
{
    vyrTest::MountedFolder disk = vyrTest::MountedFolder::tmpfs(dir() + "/disk", 64 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    ASSERT_TRUE(disk.fillLeaving("filler", 4096));
    const std::string path = disk.path() + "/log.xml";
    vyrFrameLogFile log(path, Head, Tail);

    // Frames of 1014 bytes: four fit in the page left, the fifth only in part.
    int frame = 1;
    // The bound of 20 ends the loop if the disk never fills. The count stops at the first refused
    // frame: 28 + 4 * 1014 = 4084 bytes fit in 4096, and the 12 left cannot take frame 5.
    while (frame < 20 && log.append(block(frame, 990)))
        ++frame;
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(log.error(), "No space left on device");
    const std::string kept = readFile(path);
    EXPECT_EQ(kept.size(), Head.size() + 4 * block(1, 990).size());
    EXPECT_EQ(framesOf(kept + Tail), (std::vector<int>{1, 2, 3, 4}));
    // A second try on the still full disk must fail too and leave the same bytes, with no piece of
    // frame 5 behind.
    EXPECT_FALSE(log.append(block(5, 990)));
    EXPECT_EQ(readFile(path), kept);

    // Space back: the next frame follows the last whole one.
    ASSERT_EQ(::unlink((disk.path() + "/filler").c_str()), 0);
    EXPECT_TRUE(log.append(block(9))) << log.error();
    EXPECT_TRUE(log.close()) << log.error();
    EXPECT_EQ(framesOf(readFile(path)), (std::vector<int>{1, 2, 3, 4, 9}));
}

TEST_F(FrameLogFile, CheckTellsWhyAFileCannotBeWrittenWithoutTouchingIt)
{
    const std::string writable = dir() + "/writable";
    const std::string plainFile = dir() + "/plain";
    QDir(folder.path()).mkdir(QStringLiteral("writable"));
    writeFile(plainFile, "a file\n");
    writeFile(writable + "/earlier.xml", "earlier run\n");
    const std::string earlierBefore = readFile(writable + "/earlier.xml");

    // A second path to the same folder, so earlier.xml must be written before the view is made.
    vyrTest::MountedFolder readOnly = vyrTest::MountedFolder::readOnlyView(writable, dir() + "/read-only");
    const struct
    {
        const char* name;
        std::string path;
        std::string reason; // empty: writable
        bool needsMount;
    } cases[] = {
        {"a new file in a writable folder", writable + "/new.xml", "", false},
        {"an earlier file", writable + "/earlier.xml", "", false},
        {"a folder that does not exist", dir() + "/absent/log.xml", "No such file or directory", false},
        {"a path under a regular file", plainFile + "/log.xml", "Not a directory", false},
        {"a folder at the path", writable, "Is a directory", false},
        {"no path", "", "No such file or directory", false},
        {"a new file in a read-only folder", readOnly.path() + "/new.xml", "Read-only file system", true},
        {"an earlier file in a read-only folder", readOnly.path() + "/earlier.xml", "Read-only file system", true},
    };
    for (const auto& c : cases) {
        // Only the rows that go through the mount are dropped; the others still run.
        if (c.needsMount && !readOnly.mounted()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << readOnly.why() << std::endl;
            continue;
        }
        EXPECT_EQ(vyrFrameLogFile(c.path, Head, Tail).checkWritable(), c.reason) << c.name;
    }
    // Nothing made, nothing changed.
    EXPECT_EQ(QDir(QString::fromStdString(writable)).entryList(QDir::Files), QStringList{"earlier.xml"});
    EXPECT_EQ(readFile(writable + "/earlier.xml"), earlierBefore);
    EXPECT_EQ(readFile(plainFile), "a file\n");
}

TEST_F(FrameLogFile, AnEarlierFileIsReplacedOnlyByAFirstFrame)
{
    const std::string path = dir() + "/log.xml";
    writeFile(path, "earlier run\n");
    {
        vyrFrameLogFile log(path, Head, Tail);
        EXPECT_TRUE(log.close());
    }
    EXPECT_EQ(readFile(path), "earlier run\n");
    {
        vyrFrameLogFile log(path, Head, Tail);
        ASSERT_TRUE(log.append(block(1)));
        ASSERT_TRUE(log.append(block(2)));
        EXPECT_EQ(readFile(path), Head + block(1) + block(2)) << "each frame on disk as soon as it is written";
        EXPECT_TRUE(log.close());
        EXPECT_TRUE(log.close()) << "the end is written once";
        EXPECT_FALSE(log.append(block(3))) << "no frame after the end";
    }
    EXPECT_EQ(readFile(path), Head + block(1) + block(2) + Tail);
}

TEST_F(FrameLogFile, RollsOverByDayOrSizeKeepingTheNewestFilesWellFormed)
{
    const std::string path = dir() + "/log.xml";
    const auto dated = [&](int day, unsigned n) { return vyrFrameLogFile::datedName(path, day, n); };
    EXPECT_EQ(dated(20261217, 2), dir() + "/log-20261217-002.xml");

    // The size limit is 28 + 2 * 24 + 7 = 83 bytes, Tail included, so a third block does not fit.
    // By size, frames 1 and 2 go to 001, 3 and 4 to 002, and keeping one dated file drops 001. In
    // the last case the day change ends the second file after frame 3 alone, and it is dated by
    // that frame, not by frame 4.
    const struct
    {
        const char* name;
        vyrFrameLogFile::RollOver rollOver;
        std::vector<int> days; // of frames 1, 2, ...
        std::vector<std::pair<std::string, std::vector<int>>> files;
    } cases[] = {
        {"by day", {true, 0, 5}, {20261216, 20261216, 20261217, 20261218, 20261218},
         {{dated(20261216, 1), {1, 2}}, {dated(20261217, 1), {3}}, {path, {4, 5}}}},
        // Two frames per file; one dated file kept.
        {"by size", {false, Head.size() + 2 * block(1).size() + Tail.size(), 1}, {20261216, 20261216, 20261216,
                                                                                   20261216, 20261216},
         {{dated(20261216, 2), {3, 4}}, {path, {5}}}},
        {"by day within a size", {true, Head.size() + 2 * block(1).size() + Tail.size(), 9},
         {20261216, 20261216, 20261216, 20261217},
         {{dated(20261216, 1), {1, 2}}, {dated(20261216, 2), {3}}, {path, {4}}}},
    };
    for (const auto& c : cases) {
        // The cases share one folder and one path; files left by the previous case would upset the
        // count below.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
        {
            vyrFrameLogFile log(path, Head, Tail);
            log.setRollOver(c.rollOver);
            for (std::size_t i = 0; i < c.days.size(); ++i)
                ASSERT_TRUE(log.append(block(int(i + 1)), c.days[i])) << c.name << ": " << log.error();
            EXPECT_TRUE(log.close()) << c.name;
        }
        // The count catches a dated file that should have been removed, which the loop over the
        // expected files would not notice.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), c.files.size()) << c.name;
        for (const auto& file : c.files)
            EXPECT_EQ(framesOf(readFile(file.first)), file.second) << c.name << ": " << file.first;
    }
}

TEST(FrameLogFileParameters, RollOverComesFromAProcesssParameters)
{
    QVariantMap parameters;
    EXPECT_FALSE(vyrFrameLogFile::rollOverOf(parameters).any());
    // 5000000000 is above 4294967295, so a size cut to 32 bits on the way would come back as
    // 705032704.
    vyrFrameLogFile::setRollOverParameters(parameters, {true, 5000000000ull, 14});
    const vyrFrameLogFile::RollOver rollOver = vyrFrameLogFile::rollOverOf(parameters);
    EXPECT_TRUE(rollOver.daily);
    EXPECT_EQ(rollOver.maxBytes, 5000000000ull);
    EXPECT_EQ(rollOver.kept, 14u);
}
