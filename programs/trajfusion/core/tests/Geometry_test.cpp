/*
 * Checks the camera geometry and the image conversions with values small enough to verify by hand.
 * Points are projected with a simple pinhole calibration and brought back through a depth image,
 * and homographies are compared with OpenCV's own transform. The conversion tests then look at
 * channel order, grey scaling, unsupported types and, above all, who owns the pixels: 16-bit
 * images must hold a copy, while a matrix made from an image must share its memory.
 */
#include "Geometry.h"
#include "cvQtCompatible.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

namespace {

// The entries used sit where a 4x4 matrix stored row by row has them: fy at row 1, column 1 is
// index 5, and cy at row 1, column 2 is index 6.
QVector<double> calibration()
{
    QVector<double> v(16, 0.0);
    v[0] = 500.0; // fx
    v[2] = 320.0; // cx
    v[5] = 500.0; // fy
    v[6] = 240.0; // cy
    return v;
}

TEST(GeometryTest, ProjectionAndBackProjection)
{
    struct Case {
        cv::Point3d point;
        cv::Point2d image;
    };
    // The second case works out as 500 * 100 / 1000 + 320 = 370 and 500 * 50 / 1000 + 240 = 265.
    const Case cases[] = {
        {{0, 0, 0}, {320, 240}},        // no depth: the principal point
        {{100, 50, 1000}, {370, 265}},
        {{-200, 100, 2000}, {270, 265}},
    };
    for (const Case& c : cases) {
        cv::Point3d point = c.point;
        const cv::Point2d image = Geometry::point3Dto2D(point, calibration(), false);
        EXPECT_DOUBLE_EQ(image.x, c.image.x);
        EXPECT_DOUBLE_EQ(image.y, c.image.y);
        const cv::Point2f narrow = Geometry::point3Dto2Df(
            cv::Point3f(float(c.point.x), float(c.point.y), float(c.point.z)), calibration(), false);
        EXPECT_FLOAT_EQ(narrow.x, float(c.image.x));
        EXPECT_FLOAT_EQ(narrow.y, float(c.image.y));
    }

    // Only two pixels carry a depth, so a lookup with row and column swapped would read 0 and
    // fail. The matrix is addressed row first, the image points x first.
    cv::Mat depth(480, 640, CV_16UC1, cv::Scalar(0));
    depth.at<unsigned short>(240, 320) = 1500;
    depth.at<unsigned short>(265, 370) = 1000;
    cv::Point2d centre(320.7, 240.9); // truncated to the pixel (320, 240)
    const cv::Point3d onAxis = Geometry::point2Dto3D(centre, depth, calibration(), false);
    // The truncation applies to the depth lookup only: the 0.7 pixel off the centre still counts,
    // giving x = 2.1.
    EXPECT_NEAR(onAxis.x, 1500.0 / 500.0 * 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(onAxis.z, 1500.0);
    cv::Point2d offAxis(370, 265);
    const cv::Point3d back = Geometry::point2Dto3D(offAxis, depth, calibration(), false);
    // The second projection case in reverse: (370 - 320) * 1000 / 500 = 100.
    EXPECT_DOUBLE_EQ(back.x, 100.0);
    EXPECT_DOUBLE_EQ(back.y, 50.0);
    EXPECT_DOUBLE_EQ(back.z, 1000.0);
    cv::Point2f offAxisF(370, 265);
    const cv::Point3f backF = Geometry::point2Dto3Df(offAxisF, depth, calibration(), false);
    EXPECT_FLOAT_EQ(backF.x, 100.0f);
    EXPECT_FLOAT_EQ(backF.z, 1000.0f);
}

TEST(GeometryTest, HomographyAndDistance)
{
    const cv::Point2d same = Geometry::getHTransformation(12.5, -3.0, cv::Mat::eye(3, 3, CV_64F));
    EXPECT_DOUBLE_EQ(same.x, 12.5);
    EXPECT_DOUBLE_EQ(same.y, -3.0);

    // Must agree with OpenCV's own perspective transform.
    const cv::Mat h = (cv::Mat_<double>(3, 3) << 1.2, 0.1, 30, -0.05, 0.9, 12, 0.001, 0.0005, 1);
    std::vector<cv::Point2d> in{{100, 200}}, out;
    cv::perspectiveTransform(in, out, h);
    // The divisor here is 0.1 + 0.1 + 1 = 1.2, so leaving out the perspective division would give
    // (170, 187) instead of about (141.67, 155.83).
    const cv::Point2d mapped = Geometry::getHTransformation(100, 200, h);
    EXPECT_NEAR(mapped.x, out[0].x, 1e-9);
    EXPECT_NEAR(mapped.y, out[0].y, 1e-9);

    // A point on the horizon of the homography has no image: (0, 0).
    const cv::Mat horizon = (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 1, 0, -5);
    EXPECT_EQ(Geometry::getHTransformation(5, 7, horizon), cv::Point2d(0, 0));

    EXPECT_DOUBLE_EQ(Geometry::euclideanDistance(0, 0, 3, 4), 5.0);
}

TEST(CvQtCompatibleTest, MatrixToImage)
{
    cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(0, 0, 0));
    // The matrix takes (row, column) and QImage::pixel takes (x, y), so this element is read back
    // as pixel(0, 1).
    colour.at<cv::Vec3b>(1, 0) = cv::Vec3b(255, 0, 0); // BGR blue
    colour.at<cv::Vec3b>(0, 1) = cv::Vec3b(10, 20, 30);
    QImage image = cvQtCompatible::cvMatToQImage(colour);
    EXPECT_EQ(image.pixel(0, 1), qRgba(0, 0, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(30, 20, 10, 255));

    struct Grey {
        float value;
        int grey;
    };
    // 0.5 * 255 = 127.5 loses its fraction. 1.5 * 255 = 382.5 is not clamped to 255 but wraps: 382
    // - 256 = 126.
    for (const Grey& g : {Grey{0.5f, 127}, Grey{1.5f, 126}, Grey{0.0f, 0}}) {
        const QImage f = cvQtCompatible::cvMatToQImage(cv::Mat(1, 1, CV_32FC1, cv::Scalar(g.value)));
        EXPECT_EQ(f.pixel(0, 0), qRgba(g.grey, g.grey, g.grey, 255)) << g.value;
    }

    // Declared outside the block so that it outlives the matrix. Clearing the matrix before its
    // release makes a shared buffer show up as zeros instead of passing by luck.
    QImage depthImage;
    {
        cv::Mat depth(480, 640, CV_16UC1);
        cv::randu(depth, 0, 65535);
        const cv::Mat kept = depth.clone();
        depthImage = cvQtCompatible::cvMatToQImage(depth);
        depth.setTo(0);
        depth.release();
        ASSERT_EQ(depthImage.format(), QImage::Format_RGB16);
        ASSERT_EQ(depthImage.size(), QSize(640, 480));
        // A row is 640 pixels of 2 bytes, hence 1280. Comparing row by row keeps any padding
        // between rows out of the check.
        for (int row = 0; row < 480; row += 97)
            EXPECT_EQ(std::memcmp(depthImage.constScanLine(row), kept.ptr(row), 1280), 0) << row;
    }

    // Each type has a depth that is supported with another channel count, or one not supported at
    // all.
    EXPECT_TRUE(cvQtCompatible::cvMatToQImage(cv::Mat(2, 2, CV_64FC1)).isNull());
    EXPECT_TRUE(cvQtCompatible::cvMatToQImage(cv::Mat(2, 2, CV_16UC3)).isNull());
    EXPECT_TRUE(cvQtCompatible::cvMatToQImage(cv::Mat(2, 2, CV_32FC2)).isNull());
    EXPECT_TRUE(cvQtCompatible::cvMatToQImage(cv::Mat(2, 2, CV_8UC4)).isNull());
}

TEST(CvQtCompatibleTest, ImageToMatrixAndTypeNames)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(qRgba(1, 2, 3, 4));
    const cv::Mat m = cvQtCompatible::qImageToCvMat(image);
    EXPECT_EQ(m.type(), CV_8UC4);
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.cols, 4);
    // constBits does not detach the image, so equal addresses prove that no copy was made. The
    // matrix is valid only while image lives.
    EXPECT_EQ(m.data, image.constBits()); // shares the pixels

    QImage grey(4, 2, QImage::Format_Grayscale8);
    EXPECT_EQ(cvQtCompatible::qImageToCvMat(grey).type(), CV_8UC1);

    struct Name {
        int type;
        const char* name;
    };
    // A type code is the depth code plus 8 for each channel after the first: 13 = 5 + 8 is 32F
    // with two channels.
    for (const Name& n : {Name{16, "8UC3"}, Name{2, "16UC1"}, Name{13, "32FC2"}, Name{CV_64FC4, "64FC4"}})
        EXPECT_EQ(cvQtCompatible::getMatType(n.type), n.name);
}

} // namespace
