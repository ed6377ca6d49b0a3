// Stamps, their conversion to seconds, sorting, folder listing and the
// recording folder tree.

#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferDOUBLE.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_timestamp.h"

#include "depth_codec_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

using namespace depthtest;

TEST(DepthCodecStamp, TextAndFieldsRoundTrip)
{
    // The stamp has 26 characters: 10 for the date, 1 for the T, 8 for the time, 1 for the dot and
    // 6 for the fraction. With the terminator that makes 27.
    char text[27];
    GetTimeStampString(text, 2013, 6, 1, 10, 5, 7, 42, 0);
    // The millisecond is padded to three digits and followed by three zeros, so 42 must read
    // 042000 and not 420000.
    EXPECT_STREQ(text, "2013-06-01T10-05-07.042000");
    char debugText[27];
    GetTimeStampString(debugText, 2013, 6, 1, 10, 5, 7, 42, 1);
    EXPECT_STREQ(debugText, text);
    int f[7];
    EXPECT_TRUE(GetTimeStampFromString(text, f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
    const int expected[7] = {2013, 6, 1, 10, 5, 7, 42};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f[i], expected[i]);
    // A negative field shifts the text but never runs past 26 characters.
    char shifted[27];
    GetTimeStampString(shifted, 2013, -6, 1, 10, 5, 7, 42, 0);
    EXPECT_EQ(std::string(shifted).size(), 26u);

    // A stem-first path: folder + stem + "-" + stamp + extension.
    EXPECT_TRUE(_get_timestamp_from_stamp_stem("/rec/", "depth", "/rec/depth-2014-02-03T04-05-06.789000.rle", f[0],
                                               f[1], f[2], f[3], f[4], f[5], f[6]));
    const int stem[7] = {2014, 2, 3, 4, 5, 6, 789};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f[i], stem[i]);
    // A missing stamp is refused, and so is one followed by more text (below): the part between
    // the dash and the extension must be a stamp and nothing else.
    EXPECT_FALSE(_get_timestamp_from_stamp_stem("/rec/", "depth", "/rec/depth-.rle", f[0], f[1], f[2], f[3], f[4],
                                                f[5], f[6]));
    EXPECT_FALSE(_get_timestamp_from_stamp_stem("/rec/", "depth", "/rec/depth-2014-02-03T04-05-06.789000-extra-long.rle",
                                                f[0], f[1], f[2], f[3], f[4], f[5], f[6]));
}

TEST(DepthCodecStamp, ConversionToSecondsTable)
{
    const struct {
        int y, mo, d, h, mi, s, ms;
        int valid;
        double seconds;
    } cases[] = {
        {2013, 6, 1, 0, 0, 0, 0, 1, 1370044800.0},
        {2015, 12, 31, 0, 0, 0, 0, 1, 1451520000.0},
        {2016, 2, 29, 12, 0, 0, 0, 1, 1456747200.0},
        {2038, 1, 19, 3, 14, 8, 0, 1, 2147483648.0},  // past the 32-bit limit
        {2100, 3, 1, 0, 0, 0, 0, 1, 4107542400.0},    // 2100 is no leap year
        {2000, 2, 29, 0, 0, 0, 0, 1, 951782400.0},    // 2000 is one
        {1969, 12, 31, 23, 59, 59, 0, 1, -1.0},
        {2015, 2, 29, 0, 0, 0, 0, 0, 1425168000.0},   // invalid, value of 1 March
        {2100, 2, 29, 0, 0, 0, 0, 0, 4107542400.0},
        {2014, 13, 1, 0, 0, 0, 0, 0, -1.0},
        {2014, 1, 1, 24, 0, 0, 0, 0, -1.0},
        {2014, 1, 1, 0, 60, 0, 0, 0, -1.0},
        {2014, 1, 1, 0, 0, -1, 0, 0, -1.0},
        {2014, 4, 31, 0, 0, 0, 0, 0, -1.0},
    };
    for (const auto& c : cases) {
        double seconds = 0.0;
        EXPECT_EQ(ConvertTimeStampToUnixTime(seconds, c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, 1), c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
        // In a row with valid 0, -1.0 means that the seconds are not compared. The 1969 row holds
        // -1.0 too, but there it is the real result, one second before 1970, so valid has to be
        // tested as well.
        if (c.seconds != -1.0 || c.valid) {
            EXPECT_EQ(seconds, c.seconds) << c.y << "-" << c.mo << "-" << c.d;
        }
    }
    double seconds = 0.0;
    ConvertTimeStampToUnixTime(seconds, 2013, 6, 1, 0, 0, 0, 125, 0);
    // 0.125 is a power of two, so it survives the division and the addition to 1370044800 without
    // rounding and can be compared exactly.
    EXPECT_EQ(seconds - 1370044800.0, 0.125);
    // The date is the epoch itself so that the small error stays visible: near 1.37e9 neighbouring
    // doubles are about 2.4e-7 apart, and an error of 3.4e-9 would be rounded away.
    ConvertTimeStampToUnixTime(seconds, 1970, 1, 1, 0, 0, 0, 123, 0);
    EXPECT_EQ(seconds, 0.12300000339746475); // the millisecond is divided in single precision
}

TEST(DepthCodecStamp, MillisecondIncrementCarriesThroughTheCalendar)
{
    // In the first row 950 + 100 = 1050 leaves 50 and carries one second, which turns 10:59:59
    // into 11:00:00. The last row borrows the other way, from 1 March back to 28 February.
    const struct {
        int increment;
        int in[7];
        int out[7];
    } cases[] = {
        {100, {2013, 6, 1, 10, 59, 59, 950}, {2013, 6, 1, 11, 0, 0, 50}},
        {1, {2015, 12, 31, 23, 59, 59, 999}, {2016, 1, 1, 0, 0, 0, 0}},
        {1, {2016, 2, 28, 23, 59, 59, 999}, {2016, 2, 29, 0, 0, 0, 0}},
        {1, {2100, 2, 28, 23, 59, 59, 999}, {2100, 3, 1, 0, 0, 0, 0}},
        {-1, {2014, 3, 1, 0, 0, 0, 0}, {2014, 2, 28, 23, 59, 59, 999}},
    };
    for (const auto& c : cases) {
        int f[7];
        // The call changes the seven fields in place, so it gets a copy and the table row stays
        // intact for the failure message.
        std::copy(c.in, c.in + 7, f);
        IncrementTimeStampMilliSecond(c.increment, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(f[i], c.out[i]) << c.in[0] << "-" << c.in[1] << "-" << c.in[2] << " field " << i;
    }
}

TEST(DepthCodecStamp, BubbleSortKeepsTheOriginalPositions)
{
    double values[4] = {2, 1, 1, 0};
    int order[4];
    ASSERT_TRUE(BubbleSort(4, values, order, 4));
    const double sorted[4] = {0, 1, 1, 2};
    // order[i] is the index that the value now at i had before the sort. The two equal values come
    // out as 2, 1 and not in input order, so the sort must not be taken for a stable one.
    const int positions[4] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(values[i], sorted[i]);
        EXPECT_EQ(order[i], positions[i]);
    }
    double descending[3] = {1, 3, 2};
    // With false as last argument the largest value comes first. The array is named after the
    // wanted order, not after its content at this point.
    ASSERT_TRUE(BubbleSort(3, descending, order, 3, false));
    EXPECT_EQ(descending[0], 3);
    EXPECT_EQ(descending[2], 1);
    EXPECT_FALSE(BubbleSort(2, values, order, 3));
    // The refused call still writes to order: the sort before left 0 in order[2], the old index of
    // the value 1, and now it holds 2.
    EXPECT_EQ(order[2], 2);
}

TEST(DepthCodecListing, KeysOfAFolderInTimeOrder)
{
    TempDir dir;
    // Only three of the seven names give a key. The .ref and .jpg files repeat a stamp that is
    // already there, and x.rle has the extension but no stamp.
    for (const char* name : {"2013-06-01T10-05-07.500000-depth.rle", "2013-06-01T10-05-07.042000-depth.rle",
                             "2013-06-01T10-04-59.999000-depth.rle", "2013-06-01T10-05-07.042000-depth.ref",
                             "2013-06-01T10-05-07.042000-bgrimage.jpg", "x.rle", "notes.txt"})
        writeText(dir.slash() + name, "");
    depth_io_ClassBufferChar1D sorted, work;
    depth_io_ClassBufferDOUBLE times;
    depth_io_ClassBufferINT order;
    sorted.Create(100, 30);
    work.Create(100, 30);
    times.Create(100);
    order.Create(100);
    ASSERT_EQ(ListEntriesInSubDir(dir.path().c_str(), sorted, work, times, order), 3);
    EXPECT_STREQ(sorted.arr[0].arr, "2013-06-01T10-04-59.999000");
    EXPECT_STREQ(sorted.arr[1].arr, "2013-06-01T10-05-07.042000");
    EXPECT_STREQ(sorted.arr[2].arr, "2013-06-01T10-05-07.500000");

    // Buffers smaller than the folder's keys: only what they hold is listed.
    depth_io_ClassBufferINT shortOrder;
    // Only this buffer is short, the other three keep their 100 places: the smallest buffer sets
    // the limit.
    shortOrder.Create(2);
    const int listed = ListEntriesInSubDir(dir.path().c_str(), sorted, work, times, shortOrder);
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(sorted.GetCounter(), 2);

    TempDir empty;
    EXPECT_EQ(ListEntriesInSubDir(empty.path().c_str(), sorted, work, times, order), 0);
    // A listing that finds nothing must also reset the counter, or the two keys of the call before
    // would seem to belong to this folder.
    EXPECT_EQ(sorted.GetCounter(), 0);
    // A folder that does not exist gives 0 just like an empty one, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(ListEntriesInSubDir((dir.slash() + "missing").c_str(), sorted, work, times, order), 0);
}

TEST(DepthCodecListing, SubFolderIndexFiles)
{
    TempDir dir;
    std::filesystem::create_directory(dir.slash() + "00000000");
    std::filesystem::create_directory(dir.slash() + "00000001");
    std::filesystem::create_directory(dir.slash() + "empty");
    writeText(dir.slash() + "00000000/2013-06-01T10-00-01.000000-depth.rle", "");
    writeText(dir.slash() + "00000000/2013-06-01T10-00-00.500000-depth.rle", "");
    writeText(dir.slash() + "00000001/2013-06-01T10-00-02.000000-depth.rle", "");
    // Three depth files in two folders give 2, so the result counts folders, not files, and the
    // folder without a key is left out.
    EXPECT_EQ(ListEntriesInDir(dir.path().c_str()), 2);
    EXPECT_EQ(readText(dir.slash() + "00000000/list.txt"),
              "0 2013-06-01T10-00-00.500000\n1 2013-06-01T10-00-01.000000\n");
    // The list lies inside the sub-folder, but its first and last keys go to a file in the parent
    // folder that carries the sub-folder's name.
    EXPECT_EQ(readText(dir.slash() + "info00000000.txt"),
              "start 0 2013-06-01T10-00-00.500000\nend 1 2013-06-01T10-00-01.000000\n");
    EXPECT_EQ(readText(dir.slash() + "info.txt"), "nb_sub_dir 2\n");
    EXPECT_EQ(ReadInfoNbSubDir(dir.path().c_str()), 2);
    TempDir none;
    // Without an info.txt the count is 0.
    EXPECT_EQ(ReadInfoNbSubDir(none.path().c_str()), 0);

    char program[] = "count";
    char* wrongArguments[] = {program};
    EXPECT_EQ(countEntriesInDir_main(1, wrongArguments), 1); // returns, never ends the process
}

TEST(DepthCodecFolders, TreePathsAndSafeCreation)
{
    const std::string day = depth_io_DayFolder("/rec", 2013, 6, 1);
    EXPECT_EQ(day, "/rec/2013-06-01/");
    // Each level ends in a slash, so the next one can be appended directly; hour and minute are
    // padded to two digits.
    EXPECT_EQ(depth_io_MinuteFolder(depth_io_HourFolder(day, 9), 5), "/rec/2013-06-01/09h/05mn/");

    TempDir dir;
    // With the mask cleared, the mode checked below is the one the function sets itself; a usual
    // mask of 022 would turn 0777 into 0755 and hide the difference. The mask belongs to the whole
    // process, so it is restored right after the call.
    const mode_t previous = umask(0);
    // Starts with the opposite of the expected value, so the check fails if the function leaves it
    // unset.
    bool existed = true;
    int status = -1;
    std::string error;
    const std::string path = dir.slash() + "a";
    EXPECT_TRUE(depth_io_MakeFolder(path, existed, status, error));
    umask(previous);
    EXPECT_FALSE(existed);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u); // never world-writable
    EXPECT_TRUE(depth_io_MakeFolder(path, existed, status, error));
    EXPECT_TRUE(existed);
    writeText(dir.slash() + "file", "x");
    // An existing path counts as success only if it is a folder; a plain file of that name is a
    // failure.
    EXPECT_FALSE(depth_io_MakeFolder(dir.slash() + "file", existed, status, error));
    // Missing parents are not created, so a caller has to make the tree level by level.
    EXPECT_FALSE(depth_io_MakeFolder(dir.slash() + "no/such/parent", existed, status, error));
    EXPECT_FALSE(error.empty());
    // Shell characters are just part of a name.
    EXPECT_TRUE(depth_io_MakeFolder(dir.slash() + "x; touch pwned", existed, status, error));
    // The relative path is meant: a shell would have run the touch in the working directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}
