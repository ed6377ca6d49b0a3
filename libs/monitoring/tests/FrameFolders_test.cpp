/*
 * Checks how recorded frames are read back from disk: the texts that carry stamps and indices, the
 * listing of frame folders, and the loading of a colour and depth pair. The folder tests build
 * small frames in a temporary directory of their own, with the raw depth file and the colour file
 * written separately so that either can be made wrong. getImages() then runs under a console
 * capture, and the test compares its result, the printed line and what is left in the output
 * images. Refusals are checked as closely as successes, since callers depend on which outputs stay
 * untouched. The last test reads frames written by the separate scene generator program.
 */
#include "monitoring/FrameFolders.h"
#include "monitoring/StampText.h"
#include "monitoring/StartIndex.h"
#include "vyrConsoleWait.h"

#include "ConsoleOutput.h"

#include <cstdint>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

#include <cstdio>

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// Standard input is no terminal in this test program (the waits of every
// test file return at once), even when it is started from one.
const bool detachedInput = std::freopen("/dev/null", "r", stdin) != nullptr;

struct StampCase
{
    const char* text;
    // Year, month, day, hour, minute, second and milliseconds, in the order in which the reading
    // function takes them.
    int fields[7];
};

TEST(StampText, StampFieldsAreReadAsFarAsTheTextReaches)
{
    // Fields the text does not reach become 0. The fraction counts only with three digits:
    // ".123000" gives 123 ms, while ".12" gives 0 and not 12 or 120.
    const StampCase cases[] = {
        {"2013-06-05T15-30-12.123000", {2013, 6, 5, 15, 30, 12, 123}},
        {"2013-06-05T15-30-12.123", {2013, 6, 5, 15, 30, 12, 123}},
        {"2013-06-05", {2013, 6, 5, 0, 0, 0, 0}},
        {"2013-06-05T15-30-12.12", {2013, 6, 5, 15, 30, 12, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const StampCase& c : cases) {
        // No expected row holds -9, so a field that the function failed to set would be noticed.
        int f[7] = {-9, -9, -9, -9, -9, -9, -9};
        const auto out = vyrTest::ConsoleOutput::of(
            [&] { EXPECT_TRUE(reader_GetTimeStampFromString(c.text, f[0], f[1], f[2], f[3], f[4], f[5], f[6])); });
        // The line is printed for every text, the empty one included, and the call succeeds for
        // all of them.
        EXPECT_EQ(out.out, "extract stamp param from string '" + std::string(c.text) + "'\n");
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(f[i], c.fields[i]) << c.text << " field " << i;
    }
}

TEST(StampText, IntegersPowersAndReplacement)
{
    struct IntCase
    {
        const char* text;
        int value;
        bool error;
    };
    // An error gives -1, which the value alone does not tell from a real -1; only the printed line
    // does. An empty text is 0 without an error, and a number too large for an int counts as an
    // error.
    const IntCase ints[] = {{"-12", -12, false}, {"0042", 42, false}, {"", 0, false},
                            {"1a", -1, true},    {"1-2", -1, true},   {"99999999999", -1, true}};
    for (const IntCase& c : ints) {
        int value = 0;
        const auto out = vyrTest::ConsoleOutput::of([&] { value = reader_GetIntFromString(c.text); });
        EXPECT_EQ(value, c.value) << c.text;
        // Compares "the line was printed" with "an error is expected", so it also fails when a
        // good number prints the line.
        EXPECT_EQ(out.out.find("NOT A INTEGER IN STRING '" + std::string(c.text) + "'") != std::string::npos, c.error)
            << c.text;
    }
    EXPECT_EQ(reader_Power(10, 3), 1000);
    EXPECT_EQ(reader_Power(-2, 3), -8);
    EXPECT_EQ(reader_Power(10, 0), 1);

    // Two separators in a row keep the empty field between them, so a table row does not lose a
    // column.
    EXPECT_EQ(replaceString("a;b;;c", ";", "</td><td>"), "a</td><td>b</td><td></td><td>c");
    EXPECT_EQ(replaceString("1 +/- 2", "+/-", "&plusmn;"), "1 &plusmn; 2");
    // Occurrences formed by a replacement are replaced in turn.
    EXPECT_EQ(replaceString("aabb", "ab", "a"), "aa");
    // A replacement holding the pattern would never end: the text stays.
    EXPECT_EQ(replaceString("ab", "b", "bb"), "ab");
}

TEST(StampText, RunStampIsPlainDecimals)
{
    const std::string stamp = createStringFromCurrentTime();
    const QDateTime now = QDateTime::currentDateTime();
    // Position 0 means that the stamp begins with the date. The month has no leading zero, so
    // March gives "-3-" and not "-03-".
    EXPECT_EQ(stamp.find(std::to_string(now.date().year()) + "-" + std::to_string(now.date().month()) + "-"), 0u);
    EXPECT_NE(stamp.find('_'), std::string::npos);
}

TEST(ConsoleWait, WaitReturnsAtOnceWithoutTerminal)
{
    // If the redirection had failed, standard input could still be a terminal and the wait below
    // would block the whole run.
    ASSERT_TRUE(detachedInput);
    EXPECT_FALSE(vyrConsoleWait::inputIsTerminal());
    EXPECT_FALSE(vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program));
}

TEST(StartIndex, ReadUpToItsFirstNonDigitAndMustNotBeNegative)
{
    struct IndexCase
    {
        const char* text;
        bool accepted;
        std::size_t index;
    };
    // Leading blanks and a plus sign are accepted, and a text without digits gives 0. The sign
    // alone does not decide: "-0" is accepted because its value is zero, "-7x" is refused. A
    // number too large for the type ends at SIZE_MAX.
    const IndexCase cases[] = {{"0", true, 0},     {"3", true, 3},       {" +12", true, 12},
                               {"120x", true, 120}, {"abc", true, 0},     {"", true, 0},
                               {"-0", true, 0},     {"-1", false, 0},     {"-7x", false, 0},
                               {"99999999999999999999999", true, SIZE_MAX}};
    for (const IndexCase& c : cases) {
        // No accepted case gives 77, so finding it afterwards proves that a refused text left the
        // index alone.
        std::size_t index = 77;
        EXPECT_EQ(parseStartIndex(c.text, index), c.accepted) << c.text;
        EXPECT_EQ(index, c.accepted ? c.index : 77u) << c.text;
    }
}

void writeRaw(const QString& path, int32_t rows, int32_t cols, const std::vector<float>& values)
{
    // The file is a header of two 4-byte integers, rows and then columns, followed by 4-byte
    // floats in metres. An honest 2 x 3 file has 8 + 24 = 32 bytes. The header is written as given
    // and not derived from the values, so that a test can make the two disagree.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&rows), 4);
    out.write(reinterpret_cast<const char*>(&cols), 4);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * 4));
}

// A frame folder root/view<n>/raw/ with a colour file and a depth file.
QString makeFrame(const QDir& root, const QString& name, const QString& colourName)
{
    root.mkpath(name + "/raw");
    // The path keeps its trailing "/", so callers can append a file name directly.
    const QString raw = root.filePath(name + "/raw/");
    // An empty name leaves the folder without a colour file. Otherwise the picture has 2 rows and
    // 3 columns, which matches the 2, 3 header that the tests write for the depth.
    if (!colourName.isEmpty())
        cv::imwrite((raw + colourName).toStdString(), cv::Mat(2, 3, CV_8UC3, cv::Scalar(10, 20, 30)));
    return raw;
}

// A frame folder of a 3 x 2 depth image of 1 m and a colour file of the
// given bytes.
void writeFrame(const QDir& root, const char* name, const char* colourFile, const std::vector<uchar>& bytes)
{
    // The empty name keeps makeFrame() from encoding a picture, because the colour file is written
    // below from the caller's bytes.
    const QString raw = makeFrame(root, name, "");
    writeRaw(raw + "depth.raw", 2, 3, std::vector<float>(6, 1.0f));
    // The bytes go to the file as they are, whether they form an image or not, which is how
    // damaged and oversized files get there.
    std::ofstream((raw + colourFile).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(FrameFolders, ListHoldsTheSubFoldersInByteOrder)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkdir("view9");
    root.mkdir("view10");
    root.mkdir("Other");
    std::ofstream(root.filePath("notes.txt").toStdString()) << "x";
    // Starts with an entry so that the comparison also shows that the list is cleared before it is
    // filled.
    std::vector<std::string> list{"stale"};
    EXPECT_TRUE(getFileList(dir.path().toStdString() + "/", list));
    // Byte order puts capitals before small letters and compares digits one by one, so "view10"
    // comes before "view9". Folder names need leading zeros if this order is to follow the frame
    // numbers. The plain file notes.txt is left out.
    EXPECT_EQ(list, (std::vector<std::string>{"Other", "view10", "view9"}));

    // A folder that does not exist gives false and also empties the list, so no names from the
    // call before remain.
    vyrTest::ConsoleOutput::of([&] { EXPECT_FALSE(getFileList(dir.path().toStdString() + "/missing/", list)); });
    EXPECT_TRUE(list.empty());
}

TEST(FrameFolders, FrameIsLoadedWithItsStampAndMillimetres)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    // The frame number comes from the folder name, here 42, and the time from the digits of the
    // colour file: 2013 06 05, 15 30 12, 123 ms.
    const QString raw = makeFrame(root, "view00000042", "color20130605153012123.png");
    // 1.5 m, no measurement, beyond the 16-bit range, negative, not a number,
    // 65.535 m (the largest value kept).
    writeRaw(raw + "depth.raw", 2, 3, {1.5f, 0.0f, 70.0f, -1.0f, std::nanf(""), 65.535f});

    vyrDataImage depth, colour;
    CSynchronizer stamp;
    const std::string rootText = dir.path().toStdString() + "/";
    ASSERT_TRUE(getImages(rootText, "view00000042", depth, colour, stamp));
    EXPECT_EQ(stamp.getFrameNumber(), 42u);
    EXPECT_EQ(stamp.getDateTime(), QDateTime(QDate(2013, 6, 5), QTime(15, 30, 12, 123)));
    // cv::Size gives width before height, so 2 rows and 3 columns are Size(3, 2).
    ASSERT_EQ(colour.getImage().size(), cv::Size(3, 2));
    EXPECT_EQ(colour.getImage().type(), CV_8UC3);
    const cv::Mat& mm = depth.getImage();
    ASSERT_EQ(mm.type(), CV_16U);
    EXPECT_EQ(mm.at<uint16_t>(0, 0), 1500);
    EXPECT_EQ(mm.at<uint16_t>(0, 1), 0);
    // 70 m would be 70000 mm. The pixel becomes 0, like one without a measurement; cut to 16 bits
    // it would turn into a believable 4464 mm.
    EXPECT_EQ(mm.at<uint16_t>(0, 2), 0);
    EXPECT_EQ(mm.at<uint16_t>(1, 0), 0);
    EXPECT_EQ(mm.at<uint16_t>(1, 1), 0);
    EXPECT_EQ(mm.at<uint16_t>(1, 2), 65535);

    // Without the trailing "/" the depth path misses its separator.
    vyrDataImage depth2, colour2;
    CSynchronizer stamp2;
    const auto out = vyrTest::ConsoleOutput::of(
        [&] { EXPECT_FALSE(getImages(dir.path().toStdString(), "view00000042", depth2, colour2, stamp2)); });
    EXPECT_EQ(out.out.find("could not open file "), 0u);
    // The call failed on the depth file, yet stamp and colour are already filled. A caller must go
    // by the result and not by whether the outputs look usable.
    EXPECT_EQ(stamp2.getFrameNumber(), 42u);
    EXPECT_FALSE(colour2.getImage().empty());
}

TEST(FrameFolders, BadFoldersAndDepthFilesAreRefused)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const std::string rootText = dir.path().toStdString() + "/";
    // rows and cols go into the header, values is the number of floats that really follow it.
    struct DepthCase
    {
        const char* name;
        int32_t rows, cols;
        std::size_t values;
    };
    // In view3 the product of -2 and -3 is 6 and agrees with the six values, so the signs need a
    // check of their own. In view5 the product is 2^32, which becomes 0 in 32 bits, so the size
    // has to be worked out in a wider type.
    const DepthCase depthCases[] = {
        {"view1", 2, 3, 5},        // shorter than its header
        {"view2", 2, 3, 7},        // longer than its header
        {"view3", -2, -3, 6},      // negative size
        {"view4", 0, 3, 0},        // empty
        {"view5", 65536, 65536, 6} // a header whose size overflows 32 bits
    };
    for (const DepthCase& c : depthCases) {
        const QString raw = makeFrame(root, c.name, "color20130605153012123.png");
        writeRaw(raw + "depth.raw", c.rows, c.cols, std::vector<float>(c.values, 1.0f));
        vyrDataImage depth, colour;
        // A recognisable picture put in beforehand: the 7 must still be there after the refusal,
        // so a bad depth file does not touch the caller's image.
        depth.setImage(cv::Mat(1, 1, CV_16U, cv::Scalar(7)));
        CSynchronizer stamp;
        const auto out =
            vyrTest::ConsoleOutput::of([&] { EXPECT_FALSE(getImages(rootText, c.name, depth, colour, stamp)); });
        EXPECT_NE(out.out.find("does not match its size"), std::string::npos) << c.name;
        EXPECT_EQ(depth.getImage().at<uint16_t>(0, 0), 7) << c.name;
    }

    // Folder names and colour files that give no frame.
    makeFrame(root, "frame7", "color20130605153012123.png");
    // Each folder has its own reason to be refused: a name without "view", a negative number, no
    // colour file, a stamp of 13 digits in place of 17, and a month of 13.
    makeFrame(root, "view-3", "color20130605153012123.png");
    makeFrame(root, "view8", "");
    makeFrame(root, "view9", "color2013060515301.png");
    makeFrame(root, "view10", "color20131305153012123.png");
    for (const char* name : {"frame7", "view-3", "view8", "view9", "view10", "viewmissing"}) {
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        vyrTest::ConsoleOutput::of([&] { EXPECT_FALSE(getImages(rootText, name, depth, colour, stamp)) << name; });
        // None of these folders has a depth file, so a false result alone would prove little. A
        // missing depth file still leaves the colour loaded, as the test above shows; an empty
        // colour image means that the refusal came earlier.
        EXPECT_TRUE(colour.getImage().empty()) << name;
    }
}

// A colour image of another size than its depth image cannot be paired with
// it pixel by pixel: the frame is refused with a line naming the colour file.
// Where the file's header gives the size (PNG, JPEG), the image is not
// decoded at all, so a small file announcing a huge image costs nothing.
TEST(FrameFolders, ColourImageOfAnotherSizeThanTheDepthIsRefused)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const std::string rootText = dir.path().toStdString() + "/";
    // A PNG whose header announces 20000 x 20000 pixels (1.2 GB decoded).
    std::vector<uchar> huge;
    cv::imencode(".png", cv::Mat(2, 3, CV_8UC3, cv::Scalar(1, 2, 3)), huge);
    // A PNG has 8 signature bytes, then the length and type of the first chunk with 4 bytes each,
    // so the width starts at byte 16 and the height at byte 20.
    for (int at : {16, 20}) { // width and height of the header, big-endian
        // 20000 is 0x4E20, so the two low bytes become 0x4E and 0x20; the two high bytes are
        // already 0 in a small picture. The header's checksum is not renewed, and the case still
        // expects the line about the size.
        huge[std::size_t(at) + 2] = 20000 >> 8;
        huge[std::size_t(at) + 3] = 20000 & 0xff;
    }
    struct Case
    {
        const char* name;
        const char* colourFile;
        std::vector<uchar> bytes;
        // The size as the message prints it, width first: the pictures of 4 rows and 6 columns
        // appear as "(6 x 4)".
        const char* size;
    };
    std::vector<uchar> png, jpeg;
    cv::imencode(".png", cv::Mat(4, 6, CV_8UC3, cv::Scalar(10, 20, 30)), png);
    cv::imencode(".jpg", cv::Mat(4, 6, CV_8UC3, cv::Scalar(10, 20, 30)), jpeg);
    const Case cases[] = {
        {"view1", "color20130605153012123.png", png, "(6 x 4)"},
        {"view2", "color20130605153012123.jpg", jpeg, "(6 x 4)"},
        {"view3", "color20130605153012123.png", huge, "(20000 x 20000)"},
        {"view4", "color20130605153012123.png", {'n', 'o', 't'}, "(unreadable)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFrame(root, c.name, c.colourFile, c.bytes);
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        const auto out =
            vyrTest::ConsoleOutput::of([&] { EXPECT_FALSE(getImages(rootText, c.name, depth, colour, stamp)); });
        EXPECT_NE(out.out.find("the colour image "), std::string::npos) << out.out;
        EXPECT_NE(out.out.find(std::string(c.colourFile) + " " + c.size), std::string::npos) << out.out;
        EXPECT_NE(out.out.find("does not match the depth image of 3 x 2: frame skipped"), std::string::npos)
            << out.out;
        // The refused picture must not reach the caller, not even when it could have been decoded,
        // as in the first two cases.
        EXPECT_TRUE(colour.getImage().empty());
    }
}

// A colour image that its decoder warns about (a chunk with a wrong
// checksum, "Corrupt JPEG data") would be used with made-up pixels: the frame
// is skipped, with a line naming the file and what its decoder found.
TEST(FrameFolders, ColourImageThatItsDecoderWarnsAboutIsADamagedFrame)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const std::string rootText = dir.path().toStdString() + "/";
    const cv::Mat picture(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    std::vector<uchar> png, jpeg;
    cv::imencode(".png", picture, png);
    cv::imencode(".jpg", picture, jpeg);
    std::vector<uchar> badChunk = png; // a text chunk whose checksum is wrong, after the header chunk
    const uchar text[] = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b', 0, 0, 0, 0};
    // Byte 33 is the end of the header chunk: 8 signature bytes plus 4 for the length, 4 for the
    // type, 13 of data and 4 for the checksum.
    badChunk.insert(badChunk.begin() + 33, std::begin(text), std::end(text));
    // The scan data cut in the middle, the end marker kept.
    std::vector<uchar> cutScan;
    // Random pixels give the scan more data than a picture of one colour, so there is something to
    // cut.
    cv::Mat varied(2, 3, CV_8UC3);
    cv::randu(varied, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::imencode(".jpg", varied, cutScan);
    // Looks for the bytes FF DA, the marker that starts the scan. The limit of at + 3 keeps the
    // two length bytes after the marker inside the vector.
    for (std::size_t at = 0; at + 3 < cutScan.size(); ++at)
        if (cutScan[at] == 0xFF && cutScan[at + 1] == 0xDA) {
            // The segment length is stored high byte first and includes its own two bytes, so
            // marker plus length leads to the first byte of compressed data.
            const std::size_t start = at + 2 + cutScan[at + 2] * 256u + cutScan[at + 3];
            // Removes the second half of the scan data but keeps the last two bytes, the end
            // marker. With a start of 614 and a size of 1000, (998 - 614) / 2 = 192 bytes stay and
            // the bytes 806 to 997 go.
            cutScan.erase(cutScan.begin() + std::ptrdiff_t(start + (cutScan.size() - 2 - start) / 2), cutScan.end() - 2);
            break;
        }
    struct Case
    {
        const char* name;
        const char* colourFile;
        std::vector<uchar> bytes;
        const char* damage; // nullptr: the frame is read
    };
    // The last two rows are the same pictures undamaged. They show that the reader does not simply
    // refuse every small file.
    const Case cases[] = {
        {"view1", "color20130605153012123.png", badChunk, "CRC"},
        {"view2", "color20130605153012123.jpg", cutScan, "Corrupt JPEG data: premature end of data segment"},
        {"view3", "color20130605153012123.png", png, nullptr},
        {"view4", "color20130605153012123.jpg", jpeg, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFrame(root, c.name, c.colourFile, c.bytes);
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        bool read = false;
        const auto out = vyrTest::ConsoleOutput::of([&] { read = getImages(rootText, c.name, depth, colour, stamp); });
        EXPECT_EQ(read, c.damage == nullptr) << out.out;
        if (c.damage == nullptr) {
            EXPECT_EQ(colour.getImage().size(), cv::Size(3, 2));
            continue;
        }
        EXPECT_NE(out.out.find(std::string(c.colourFile) + " is damaged: "), std::string::npos) << out.out;
        EXPECT_NE(out.out.find(c.damage), std::string::npos) << out.out;
        EXPECT_NE(out.out.find("frame skipped"), std::string::npos) << out.out;
        EXPECT_TRUE(colour.getImage().empty());
    }
}

// A PNG chunk (length, type, data, checksum) to insert after the header.
std::vector<uchar> pngChunk(const char* type, const std::vector<uchar>& data)
{
    // The length counts the data only, without type and checksum, and is stored high byte first.
    std::vector<uchar> chunk{uchar(data.size() >> 24), uchar(data.size() >> 16), uchar(data.size() >> 8),
                             uchar(data.size())};
    // Takes exactly four characters and leaves out the terminating null, so the type must be four
    // characters long.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers type and data but not the length, hence the start at byte 4. It is
    // appended only after this loop, so it never covers itself.
    for (auto b = chunk.begin() + 4; b != chunk.end(); ++b) {
        crc ^= *b;
        // Works through one byte bit by bit. 0u minus the lowest bit is either 0 or, by wrapping,
        // all ones, so the polynomial is applied exactly when that bit is set.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // High byte first, as in the length. The shift is signed so that the loop can end at -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uchar(crc >> shift));
    return chunk;
}

// However a PNG colour file is decoded, its pixels are those OpenCV gives:
// plain 8-bit colour, and the kinds OpenCV converts (grey, 16 bits, alpha, a
// stated gamma that OpenCV does not apply).
TEST(FrameFolders, ColourPngPixelsAreThoseOpenCvGives)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const std::string rootText = dir.path().toStdString() + "/";
    const auto noise = [](int type) {
        cv::Mat m(2, 3, type);
        // The range follows the pixel type, so that 16-bit pictures use their high bytes as well
        // and a wrong conversion to 8 bits shows.
        cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(CV_MAT_DEPTH(type) == CV_16U ? 65535 : 255));
        return m;
    };
    const auto encoded = [](const cv::Mat& m) {
        std::vector<uchar> png;
        cv::imencode(".png", m, png);
        return png;
    };
    std::vector<uchar> linear = encoded(noise(CV_8UC3)); // gamma 1.0: libpng alone would brighten it
    // The chunk holds the gamma times 100000, high byte first: 1.0 is 100000, or 0x000186A0.
    const std::vector<uchar> gamma = pngChunk("gAMA", {0, 1, 0x86, 0xA0});
    linear.insert(linear.begin() + 33, gamma.begin(), gamma.end());
    const struct
    {
        const char* name;
        std::vector<uchar> bytes;
    } cases[] = {
        {"view1", encoded(noise(CV_8UC3))}, {"view2", encoded(noise(CV_8UC1))}, {"view3", encoded(noise(CV_16UC3))},
        {"view4", encoded(noise(CV_8UC4))}, {"view5", linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFrame(root, c.name, "color20130605153012123.png", c.bytes);
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        bool read = false;
        const auto out = vyrTest::ConsoleOutput::of([&] { read = getImages(rootText, c.name, depth, colour, stamp); });
        ASSERT_TRUE(read) << out.out;
        // IMREAD_COLOR gives 8 bits and three channels whatever the file holds, so the comparison
        // of types below also checks that grey, 16-bit and alpha pictures are converted.
        const cv::Mat expected = cv::imdecode(c.bytes, cv::IMREAD_COLOR);
        // Size and type have to agree before cv::norm() may compare the two pictures, so these
        // checks end the test when they fail.
        ASSERT_EQ(colour.getImage().size(), expected.size());
        ASSERT_EQ(colour.getImage().type(), expected.type());
        // NORM_INF is the largest difference of any channel value, so 0 means that the pictures
        // are identical.
        EXPECT_EQ(cv::norm(colour.getImage(), expected, cv::NORM_INF), 0.0);
    }
}

// The frames the scene generator writes come back one by one, each with the
// stamp start + n / fps and the depth the generator rendered.
TEST(FrameFolders, GeneratedFramesReadBackWithTheirStamps)
{
    QTemporaryDir dir;
    const QString scene = dir.filePath("scene.json");
    // The start lies 50 ms before a full minute, so the stamps have to carry over at once: frame 1
    // is 67 ms later, at 10:01:00.017. At 15 frames per second, a duration of 1 gives the 15
    // frames expected below.
    QJsonObject json{{"name", "stamps"},
                     {"start", "2014-03-12T10:00:59.950"},
                     {"fps", 15},
                     {"duration", 1},
                     {"seed", 3},
                     {"room", QJsonObject{{"size", QJsonArray{4, 4, 2.6}}}},
                     {"cameras", QJsonArray{QJsonObject{{"name", "cam0"},
                                                        {"position", QJsonArray{0.2, 0.2, 2.4}},
                                                        {"lookAt", QJsonArray{2.5, 2.5, 0.5}}}}},
                     {"people", QJsonArray{QJsonObject{{"id", 1},
                                                       {"height", 1.7},
                                                       {"start", QJsonArray{3.0, 1.0}},
                                                       {"heading", 180},
                                                       {"actions", QJsonArray{QJsonObject{
                                                                       {"do", "walk"},
                                                                       {"to", QJsonArray{QJsonArray{1.5, 2.5}}}}}}}}}};
    QFile file(scene);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(json).toJson());
    // The generator is another program and reads the scene by its path, so the text must be in the
    // file before it starts.
    file.close();
    const QString out = dir.filePath("out");
    QProcess generator;
    generator.start(QStringLiteral(VYR_SCENEGEN), {scene, "-o", out, "--frames", "--truth", "-q"});
    // Waits up to two minutes. The exit code is meaningful only once the process has finished, so
    // a timeout ends the test here.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const std::string root = (out + "/cam0/frames/").toStdString();
    std::vector<std::string> entries;
    ASSERT_TRUE(getFileList(root, entries));
    ASSERT_EQ(entries.size(), 15u);
    const QDateTime start(QDate(2014, 3, 12), QTime(10, 0, 59, 950));
    for (std::size_t n = 0; n < entries.size(); ++n) {
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        ASSERT_TRUE(getImages(root, entries[n], depth, colour, stamp)) << entries[n];
        // Uses the place in the list as the frame number. This holds only if the names sort by
        // number in byte order, which takes leading zeros once there are more than ten frames.
        EXPECT_EQ(stamp.getFrameNumber(), n);
        // Each time is rounded from the start and not added up frame by frame: frame 14 is at 933
        // ms, while 14 steps of 67 ms would give 938.
        EXPECT_EQ(stamp.getDateTime(), start.addMSecs(qRound64(n * 1000.0 / 15.0))) << n;
        EXPECT_EQ(depth.getImage().size(), cv::Size(640, 480));
        EXPECT_EQ(colour.getImage().size(), cv::Size(640, 480));
        // The floor straight ahead has depth, the room is closed.
        EXPECT_GT(cv::countNonZero(depth.getImage()), 640 * 480 / 2);
    }
}

} // namespace
