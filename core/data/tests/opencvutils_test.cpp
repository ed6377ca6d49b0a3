// Matrix utilities: building matrices, pixel formats, matrices as text, the
// data-stream records (good and damaged) and the debug-stream forms.

#include "context_testSupport.h"

#include "OpenCVUtils.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Size and type are compared first because cv::compare needs them equal. reshape(1) then lays the
// channels out as extra columns (a 2 x 2 matrix of three channels becomes 2 x 6), since
// countNonZero accepts a single channel only.
bool sameMatrix(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    // Two empty matrices are equal once size and type agree, so 0 x 5 differs from 0 x 0 although
    // neither has an element.
    if (a.empty())
        return true;
    cv::Mat diff;
    cv::compare(a.reshape(1), b.reshape(1), diff, cv::CMP_NE);
    return cv::countNonZero(diff) == 0;
}

TEST(OpenCVUtilsBuild, NumberListsBecomeFloatMatrices)
{
    const QList<float> six = {1, 2, 3, 4, 5, 6};
    // The second argument is the row count: 6 numbers in 2 rows give 3 columns, filled row by row.
    // With -1 the list becomes a single column.
    EXPECT_TRUE(sameMatrix(OpenCVUtils::toMat(six, 2),
                           (cv::Mat_<float>(2, 3) << 1, 2, 3, 4, 5, 6)));
    EXPECT_TRUE(sameMatrix(OpenCVUtils::toMat(six, -1),
                           (cv::Mat_<float>(6, 1) << 1, 2, 3, 4, 5, 6)));
    EXPECT_TRUE(OpenCVUtils::toMat(QList<float>()).empty());
    EXPECT_TRUE(sameMatrix(OpenCVUtils::toMat(QList<int>{1, 2}, 1), (cv::Mat_<float>(1, 2) << 1, 2)));

    // Capturing starts here so that the two refused calls alone are compared: 6 numbers do not
    // divide into 4 rows, and 0 rows are not accepted either.
    vyrTest::QtMessages messages;
    EXPECT_TRUE(OpenCVUtils::toMat(six, 4).empty());
    EXPECT_TRUE(OpenCVUtils::toMat(six, 0).empty());
    EXPECT_EQ(messages.messages, QStringList({"Invalid matrix size.", "Invalid matrix size."}));
}

TEST(OpenCVUtilsBuild, MatrixListsAsRowsOrStacked)
{
    const cv::Mat a = (cv::Mat_<int>(2, 2) << 1, 2, 3, 4);
    const cv::Mat b = (cv::Mat_<int>(2, 2) << 5, 6, 7, 8);
    // toMat() flattens each matrix into one row of the result, so two 2 x 2 matrices give 2 x 4.
    // toMatByRow() keeps the rows and puts them under each other: 2 + 1 rows of 3 columns give 3 x
    // 3.
    EXPECT_TRUE(sameMatrix(OpenCVUtils::toMat(QList<cv::Mat>{a, b}),
                           (cv::Mat_<int>(2, 4) << 1, 2, 3, 4, 5, 6, 7, 8)));
    const cv::Mat top = (cv::Mat_<double>(2, 3) << 1, 2, 3, 4, 5, 6);
    const cv::Mat bottom = (cv::Mat_<double>(1, 3) << 7, 8, 9);
    EXPECT_TRUE(sameMatrix(OpenCVUtils::toMatByRow(QList<cv::Mat>{top, bottom}),
                           (cv::Mat_<double>(3, 3) << 1, 2, 3, 4, 5, 6, 7, 8, 9)));
    EXPECT_TRUE(OpenCVUtils::toMat(QList<cv::Mat>()).empty());
    EXPECT_TRUE(OpenCVUtils::toMatByRow(QList<cv::Mat>()).empty());

    // Lists that do not fit together.
    cv::Mat wide(4, 4, CV_32S, cv::Scalar(0));
    struct Case
    {
        const char* what;
        cv::Mat result;
        const char* message;
    };
    // Has to exist before the table below, because the tested calls run while the table is being
    // built. Braced lists are evaluated from left to right, so the messages arrive in the order of
    // the rows.
    vyrTest::QtMessages messages;
    // Each entry breaks one condition. The window into the wide matrix, for example, has the right
    // type and element count, but its rows do not follow each other in memory.
    const std::vector<Case> cases = {
        {"other element count", OpenCVUtils::toMat(QList<cv::Mat>{a, cv::Mat(1, 3, CV_32S)}),
         "Invalid matrix."},
        {"other type", OpenCVUtils::toMat(QList<cv::Mat>{a, cv::Mat(2, 2, CV_32F)}),
         "Invalid matrix."},
        {"not continuous", OpenCVUtils::toMat(QList<cv::Mat>{a, wide(cv::Rect(0, 0, 2, 2))}),
         "Invalid matrix."},
        {"stacked, other column count",
         OpenCVUtils::toMatByRow(QList<cv::Mat>{top, cv::Mat(1, 2, CV_64F)}), "Invalid matrix."},
        {"stacked, columnless first", OpenCVUtils::toMatByRow(QList<cv::Mat>{cv::Mat(), top}),
         "Columnless matrix!"},
    };
    // Must stop the test on a mismatch, since the loop uses the same index for both lists.
    ASSERT_EQ(messages.messages.size(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(cases[i].result.empty());
        EXPECT_EQ(messages.messages.at(int(i)), cases[i].message);
    }
}

TEST(OpenCVUtilsPixels, GreyAndEightBitConversions)
{
    cv::Mat bgr(1, 2, CV_8UC3);
    bgr.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
    // OpenCV keeps the channels in the order blue, green, red, so this pixel is pure red.
    bgr.at<cv::Vec3b>(0, 1) = cv::Vec3b(0, 0, 255);
    cv::Mat grey;
    OpenCVUtils::cvtGray(bgr, grey);
    EXPECT_EQ(grey.type(), CV_8UC1);
    EXPECT_EQ(grey.at<uchar>(0, 0), 255);
    EXPECT_EQ(grey.at<uchar>(0, 1), 76); // 0.299 x 255

    cv::Mat single(2, 2, CV_16U, cv::Scalar(3));
    cv::Mat shared;
    OpenCVUtils::cvtGray(single, shared);
    // A single-channel matrix is passed on as it is: the 16-bit depth stays and the result shares
    // the source's buffer.
    EXPECT_EQ(shared.data, single.data);

    {
        vyrTest::QtMessages messages;
        // Starts as a second header on the grey buffer; an unchanged data pointer afterwards shows
        // that the refused call left its output alone.
        cv::Mat untouched = grey;
        OpenCVUtils::cvtGray(cv::Mat(2, 2, CV_8UC2), untouched);
        EXPECT_EQ(untouched.data, grey.data);
        EXPECT_EQ(messages.messages, QStringList("Invalid channel count"));
    }

    struct Case
    {
        const char* what;
        cv::Mat source;
        cv::Mat expected;
    };
    // The smallest value maps to 0 and the largest to 255: for 0.5, 1.0 and 1.5 the middle lands
    // on 127.5 and rounds to 128. A constant matrix has no range to stretch, so its value is kept
    // and limited to 255, turning 1000 into 255. The range spans all channels together, which is
    // why -10 and 10 in one pixel become 0 and 255.
    const std::vector<Case> cases = {
        {"float range", (cv::Mat_<float>(1, 3) << 0.5f, 1.0f, 1.5f), (cv::Mat_<uchar>(1, 3) << 0, 128, 255)},
        {"negative values", (cv::Mat_<double>(1, 3) << -3, -2, -1), (cv::Mat_<uchar>(1, 3) << 0, 128, 255)},
        {"constant", cv::Mat(2, 2, CV_32F, cv::Scalar(7.0f)), cv::Mat(2, 2, CV_8UC1, cv::Scalar(7))},
        {"constant beyond 8 bits", cv::Mat(1, 2, CV_16U, cv::Scalar(1000)),
         cv::Mat(1, 2, CV_8UC1, cv::Scalar(255))},
        {"two channels over all planes", cv::Mat(1, 1, CV_16SC2, cv::Scalar(-10, 10)),
         cv::Mat(1, 1, CV_8UC2, cv::Scalar(0, 255))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat out;
        OpenCVUtils::cvtUChar(c.source, out);
        EXPECT_TRUE(sameMatrix(out, c.expected)) << out;
    }
    cv::Mat eightBit(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat out;
    OpenCVUtils::cvtUChar(eightBit, out);
    // Data that is already 8-bit is not stretched or copied; the output refers to the same buffer.
    EXPECT_EQ(out.data, eightBit.data);
}

TEST(OpenCVUtilsPixels, ShowImageRefusesAnEmptyMatrix)
{
    vyrTest::QtMessages messages;
    OpenCVUtils::showImage(cv::Mat(), "empty", true);
    EXPECT_EQ(messages.messages, QStringList("OpenCVUtils::showImage null image."));
}

TEST(OpenCVUtilsText, TypesAndElements)
{
    EXPECT_EQ(OpenCVUtils::typeToString(cv::Mat(1, 1, CV_8UC3)), "8UC3");
    EXPECT_EQ(OpenCVUtils::typeToString(cv::Mat(1, 1, CV_32FC1)), "32FC1");
    EXPECT_EQ(OpenCVUtils::typeToString(cv::Mat(1, 1, CV_16SC4)), "16SC4");
    EXPECT_EQ(OpenCVUtils::depthToString(cv::Mat(1, 1, CV_64F)), "64F");
    {
        vyrTest::QtMessages messages;
        // Depth code 7 lies just past CV_64F, which is 6. A matrix can be made with it, but the
        // text functions have no name for it and answer "?".
        EXPECT_EQ(OpenCVUtils::depthToString(cv::Mat(1, 1, CV_MAKETYPE(7, 1))), "?");
        EXPECT_EQ(OpenCVUtils::elemToString(cv::Mat(1, 1, CV_MAKETYPE(7, 1)), 0, 0), "?");
        // The two functions word their messages differently, with and without the exclamation
        // mark, and both texts are matched exactly.
        EXPECT_EQ(messages.messages, QStringList({"Unknown matrix depth!", "Unknown matrix depth"}));
    }

    struct Case
    {
        cv::Mat matrix;
        int row, col;
        const char* text;
    };
    cv::Mat pixels(1, 2, CV_16UC3);
    pixels.at<cv::Vec3w>(0, 0) = cv::Vec3w(1, 2, 3);
    pixels.at<cv::Vec3w>(0, 1) = cv::Vec3w(4, 5, 65535);
    // Floating-point values are written with six significant digits, so 1234567 becomes
    // 1.23457e+06 and the float nearest to 0.1 still reads 0.1. Column 5 of the three-channel row
    // is pixel 5 / 3 = 1, channel 5 % 3 = 2, which holds 65535.
    const std::vector<Case> cases = {
        {cv::Mat(1, 1, CV_8S, cv::Scalar(-3)), 0, 0, "-3"},
        {cv::Mat(1, 1, CV_8U, cv::Scalar(200)), 0, 0, "200"},
        {cv::Mat(1, 1, CV_16S, cv::Scalar(-32768)), 0, 0, "-32768"},
        {cv::Mat(1, 1, CV_32S, cv::Scalar(INT_MIN)), 0, 0, "-2147483648"},
        {cv::Mat(1, 1, CV_32F, cv::Scalar(0.1)), 0, 0, "0.1"},
        {cv::Mat(1, 1, CV_64F, cv::Scalar(1234567.0)), 0, 0, "1.23457e+06"},
        {cv::Mat(1, 1, CV_64F, cv::Scalar(-0.000012345678)), 0, 0, "-1.23457e-05"},
        {pixels, 0, 2, "3"},     // the column steps through the channels
        {pixels, 0, 5, "65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenCVUtils::elemToString(c.matrix, c.row, c.col), c.text) << c.text;

    // Takes in whatever the refused calls report; the texts are not compared.
    vyrTest::QtMessages messages;
    // Two pixels of three channels allow columns 0 to 5 and row 0, so column 6, row 1 and row -1
    // are each just outside.
    EXPECT_EQ(OpenCVUtils::elemToString(pixels, 0, 6), "?");
    EXPECT_EQ(OpenCVUtils::elemToString(pixels, 1, 0), "?");
    EXPECT_EQ(OpenCVUtils::elemToString(pixels, -1, 0), "?");
}

TEST(OpenCVUtilsText, MatrixTexts)
{
    struct Case
    {
        const char* what;
        cv::Mat matrix;
        const char* text;
    };
    cv::Mat twoPixels(1, 2, CV_8UC3);
    twoPixels.at<cv::Vec3b>(0, 0) = cv::Vec3b(1, 2, 3);
    twoPixels.at<cv::Vec3b>(0, 1) = cv::Vec3b(4, 5, 6);
    // A level of brackets appears only where there is something to group: braces around several
    // rows, square brackets around several columns, parentheses around several channels. A 3 x 1
    // matrix therefore has braces but no square brackets, and a single number stands bare. Rows
    // without columns still get their separators.
    const std::vector<Case> cases = {
        {"2 x 2", (cv::Mat_<int>(2, 2) << 1, 2, 3, 4), "{ [1, 2]\n  [3, 4] }"},
        {"row", (cv::Mat_<float>(1, 3) << 1, 2, 3), "[1, 2, 3]"},
        {"column", (cv::Mat_<double>(3, 1) << 1.5, 2, -3), "{ 1.5\n  2\n  -3 }"},
        {"single value", (cv::Mat_<double>(1, 1) << 0.25), "0.25"},
        {"pixels", twoPixels, "[(1, 2, 3), (4, 5, 6)]"},
        {"one pixel of two channels", cv::Mat(1, 1, CV_32SC2, cv::Scalar(7, -8)), "(7, -8)"},
        {"no rows", cv::Mat(), ""},
        {"rows without columns", cv::Mat(3, 0, CV_8U), "{ \n  \n   }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenCVUtils::matrixToString(c.matrix), c.text) << c.what;

    cv::Mat planes(2, 1, CV_8UC2);
    planes.at<cv::Vec2b>(0, 0) = cv::Vec2b(1, 2);
    planes.at<cv::Vec2b>(1, 0) = cv::Vec2b(3, 4);
    // The list goes plane by plane, not pixel by pixel: channel 0 of both rows (1, 3) comes before
    // channel 1 (2, 4).
    EXPECT_EQ(OpenCVUtils::matrixToStringList(planes), QStringList({"1", "3", "2", "4"}));
    EXPECT_TRUE(OpenCVUtils::matrixToStringList(cv::Mat()).isEmpty());
}

// ---------------------------------------------------------------------------
// Records

QByteArray record(const cv::Mat& m)
{
    QByteArray bytes;
    // The stream keeps its default settings, so integers are written big-endian, as the layout
    // test expects.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << m;
    return bytes;
}

TEST(OpenCVUtilsRecord, MatricesRoundTrip)
{
    cv::Mat rgb(3, 4, CV_8UC3);
    cv::randu(rgb, 0, 255);
    cv::Mat depth(2, 5, CV_16U);
    cv::randu(depth, 0, 65535);
    cv::Mat flow(2, 2, CV_64FC2);
    cv::randu(flow, -1e6, 1e6);
    // The random contents need not be known, because the result is compared with the matrix that
    // was written. The two empty matrices differ in shape and type, which has to survive although
    // no element follows the header.
    const std::vector<cv::Mat> matrices = {rgb, depth, flow, (cv::Mat_<float>(1, 2) << 0.5f, -2),
                                           cv::Mat(), cv::Mat(0, 5, CV_32F)};
    for (const cv::Mat& m : matrices) {
        SCOPED_TRACE(OpenCVUtils::typeToString(m).toStdString());
        const QByteArray bytes = record(m);
        // 16 is the header of four 32-bit numbers. The 3 x 4 matrix of three bytes per pixel takes
        // 16 + 12 x 3 = 52 bytes.
        EXPECT_EQ(bytes.size(), 16 + int(m.total() * m.elemSize()));
        QDataStream in(bytes);
        cv::Mat back;
        in >> back;
        EXPECT_EQ(in.status(), QDataStream::Ok);
        // The reader has to consume its record to the last byte, or whatever follows in the same
        // stream would be misread.
        EXPECT_TRUE(in.atEnd());
        EXPECT_TRUE(sameMatrix(back, m));
    }
}

TEST(OpenCVUtilsRecord, LayoutIsBigEndianHeaderThenRawBytes)
{
    const cv::Mat m = (cv::Mat_<uchar>(1, 2) << 7, 9);
    // In order: 1 row, 2 columns, type 0 (CV_8UC1), 2 bytes of data, then 7 and 9. The length 18
    // is given explicitly because the text holds zero bytes, at which a plain C string would end.
    const QByteArray expected("\x00\x00\x00\x01"
                              "\x00\x00\x00\x02"
                              "\x00\x00\x00\x00"
                              "\x00\x00\x00\x02"
                              "\x07\x09",
                              18);
    EXPECT_EQ(record(m), expected);
    // An empty matrix: the header with a byte count of 0.
    EXPECT_EQ(record(cv::Mat()), QByteArray(16, '\0'));
}

TEST(OpenCVUtilsRecord, ReaderReusesATargetOfTheSameShape)
{
    cv::Mat target(2, 2, CV_32S, cv::Scalar(0));
    const uchar* storage = target.data;
    QDataStream in(record((cv::Mat_<int>(2, 2) << 1, 2, 3, 4)));
    in >> target;
    // The same data pointer shows that no new buffer was allocated when size and type already fit.
    EXPECT_EQ(target.data, storage);
    EXPECT_EQ(target.at<int>(1, 1), 4);

    // A window into a larger matrix cannot take the bytes in one piece.
    cv::Mat large(4, 4, CV_32S, cv::Scalar(0));
    cv::Mat window = large(cv::Rect(0, 0, 2, 2));
    vyrTest::QtMessages messages;
    QDataStream again(record((cv::Mat_<int>(2, 2) << 1, 2, 3, 4)));
    again >> window;
    EXPECT_EQ(again.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(messages.messages,
              QStringList("opencvutils operator>> Mat can't deserialize non-continuous matrices."));
    // The whole surrounding matrix is checked, so that not even a part of the values may have been
    // written through the window.
    EXPECT_EQ(cv::countNonZero(large), 0);
}

// Writes the four header numbers in the order of a record, without any check, so the tests can
// announce sizes that no real matrix would have.
QByteArray header(qint32 rows, qint32 cols, qint32 type, qint32 size)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rows << cols << type << size;
    return bytes;
}

TEST(OpenCVUtilsRecord, DamagedRecordsAreRefusedWithoutTouchingTheMatrix)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        // ReadCorruptData stands for a header that contradicts itself, ReadPastEnd for data that
        // ends too early.
        QDataStream::Status status;
        const char* message;
    };
    const char* invalid = "opencvutils operator>> Mat invalid record.";
    const char* failure = "opencvutils operator>> Mat serialization failure.";
    // Some rows defeat a simple comparison of sizes. 65536 x 65536 is 2^32, which becomes 0 in 32
    // bits and would match the announced 0 bytes; -1 x 4 equals the announced -4. The header for
    // 100 x 100 x 3 = 30000 bytes is consistent, so that row fails because just 100 bytes follow.
    // Ten bytes of header end in the middle of the type.
    const std::vector<Case> cases = {
        {"byte count too large", header(2, 2, CV_8U, 5) + QByteArray(5, 'x'),
         QDataStream::ReadCorruptData, invalid},
        {"byte count too small", header(2, 2, CV_32F, 4) + QByteArray(16, 'x'),
         QDataStream::ReadCorruptData, invalid},
        {"bytes for a matrix without elements", header(0, 4, CV_8U, 4) + QByteArray(4, 'x'),
         QDataStream::ReadCorruptData, invalid},
        {"negative byte count", header(1, 1, CV_8U, -1), QDataStream::ReadCorruptData, invalid},
        {"negative rows", header(-1, 4, CV_8U, -4), QDataStream::ReadCorruptData, invalid},
        {"absurd dimensions", header(65536, 65536, CV_8U, 0), QDataStream::ReadCorruptData, invalid},
        {"absurd empty dimension", header(0, INT_MAX, CV_64FC4, 0), QDataStream::ReadCorruptData,
         invalid},
        {"unknown type", header(1, 1, 5000, 1) + "x", QDataStream::ReadCorruptData, invalid},
        {"fewer bytes than announced", header(100, 100, CV_8UC3, 30000) + QByteArray(100, 'x'),
         QDataStream::ReadPastEnd, failure},
        {"truncated header", header(1, 1, CV_8U, 1).left(10), QDataStream::ReadPastEnd, failure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // None of the records describes a 1 x 1 CV_32S matrix, so any attempt to allocate for one
        // would change the data pointer.
        cv::Mat target(1, 1, CV_32S, cv::Scalar(42));
        const uchar* storage = target.data;
        vyrTest::QtMessages messages;
        QDataStream in(c.bytes);
        in >> target;
        EXPECT_EQ(in.status(), c.status);
        EXPECT_EQ(messages.messages, QStringList(c.message));
        EXPECT_EQ(target.data, storage);
        EXPECT_EQ(target.at<int>(0, 0), 42);
    }
}

TEST(OpenCVUtilsRecord, ShortReadFromASequentialDevice)
{
    // A device whose size is unknown: the matrix is made, then the missing
    // bytes are reported.
    class Pipe : public QIODevice
    {
    public:
        explicit Pipe(const QByteArray& bytes) : m_bytes(bytes) {}
        // For a sequential device Qt cannot tell the total size in advance, so the reader cannot
        // notice the shortage before it allocates.
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            // Limited to what is left: of the 18 bytes in total, 16 go to the header and 2 to the
            // pixels, and after that n is 0.
            const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_at);
            std::memcpy(data, m_bytes.constData() + m_at, size_t(n));
            m_at += n;
            return n;
        }
        // QIODevice requires this override; -1 reports an error to whoever tries to write.
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        QByteArray m_bytes;
        // Read position, which stays between 0 and the size of m_bytes because readData() advances
        // it by no more than the rest.
        qint64 m_at = 0;
    };
    Pipe pipe(header(2, 2, CV_8U, 4) + "ab");
    pipe.open(QIODevice::ReadOnly);
    QDataStream in(&pipe);
    cv::Mat target;
    vyrTest::QtMessages messages;
    in >> target;
    EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
    EXPECT_EQ(messages.messages, QStringList("opencvutils operator>> Mat serialization failure."));
    // In contrast to the damaged records above, the target has already taken its new shape when
    // the failure shows.
    EXPECT_EQ(target.size(), cv::Size(2, 2));
}

TEST(OpenCVUtilsRecord, WriterRefusesWhatItCannotRecord)
{
    cv::Mat big(4, 4, CV_8U, cv::Scalar(1));
    vyrTest::QtMessages messages;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << big(cv::Rect(0, 0, 2, 2));
    EXPECT_EQ(out.status(), QDataStream::WriteFailed);
    // The refusal comes before the header is written, so no half record is left in the stream.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(messages.messages, QStringList("Can't serialize non-continuous matrices."));
}

TEST(OpenCVUtilsRecord, RectanglesAndSizes)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << cv::Rect(1, -2, 30, 40) << cv::Size(640, 480);
    }
    // A rectangle is four 32-bit numbers (x, y, width, height) and a size is two. header() always
    // writes four, so left(8) cuts off the two spare zeros.
    EXPECT_EQ(bytes, header(1, -2, 30, 40) + header(640, 480, 0, 0).left(8));
    QDataStream in(bytes);
    cv::Rect rect;
    cv::Size size;
    in >> rect >> size;
    EXPECT_EQ(rect, cv::Rect(1, -2, 30, 40));
    EXPECT_EQ(size, cv::Size(640, 480));
}

// ---------------------------------------------------------------------------
// Debug stream

template <class T> QString debugText(const T& value)
{
    QString text;
    // The bar marks where the value ends, which makes the blank that QDebug inserts after it
    // visible. The temporary stream is gone at the end of the statement, so the text is complete
    // when it is returned.
    QDebug(&text) << value << "|";
    return text;
}

TEST(OpenCVUtilsDebug, GeometryAndMatrixForms)
{
    EXPECT_EQ(debugText(cv::Rect(1, 2, 3, 4)), "(1, 2,3,4) | ");
    EXPECT_EQ(debugText(cv::Point(5, -6)), "(5, -6) | ");
    EXPECT_EQ(debugText(cv::Point3d(1.5, 2, 1234567.0)), "(1.5, 2, 1.23457e+06) | ");
    // The matrix is passed on as a string, which QDebug puts in quotes by default; noquote() below
    // removes them. The rectangle has no quotes in either case.
    EXPECT_EQ(debugText(cv::Mat((cv::Mat_<int>(1, 2) << 1, 2))), "\"[1, 2]\" | ");

    QString unquoted;
    QDebug(&unquoted).noquote() << cv::Mat((cv::Mat_<int>(1, 2) << 1, 2)) << cv::Rect(0, 0, 1, 1);
    EXPECT_EQ(unquoted, "[1, 2] (0, 0,1,1) ");
}

} // namespace
