// Camera calibration and calibration with depth: projections, the
// calibration keys of the scene-context file, the depth map and the raw
// depth frame file, and the ground plane.

#include "context_testSupport.h"

#include "vyrAbstractDataCalibration.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The build has to define VYR_TESTDATA_DIR as a string literal, because it is joined to the rest
// of the path at compile time.
const QString kSample = QStringLiteral(VYR_TESTDATA_DIR "/core/vyr_context.xml");
// The copy tests hand this text to LogCapture::count, so it has to keep the wording of the logged
// message, spelling included.
const char* kSlicing = "Other is not of same type than this, slicing is occuring.";

// The reader goes through OpenCV's file storage, which expects the opencv_storage root element
// around the keys. The body itself is not checked, so a test can put broken nodes in it.
QByteArray storageFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<opencv_storage>\n" + body + "\n</opencv_storage>\n";
}

// Nothing compares the data with rows x cols, which lets a test announce a 4 x 4 matrix and give
// eight values. The element type is inserted as it stands, so a type with several channels has to
// bring its own quotes, as in "\"2d\"".
QByteArray matrixNode(const char* key, int rows, int cols, const char* dt, const char* data)
{
    // Starting from a QByteArray makes each + a concatenation; two plain character pointers could
    // not be added.
    return QByteArray("<") + key + " type_id=\"opencv-matrix\"><rows>" + QByteArray::number(rows)
           + "</rows><cols>" + QByteArray::number(cols) + "</cols><dt>" + dt + "</dt><data>" + data
           + "</data></" + key + ">\n";
}

// Sixteen values in row order. They fill a 4 x 4 matrix of one channel and equally a 4 x 2 matrix
// of two channels, which the refusal table relies on.
const char* kIdentity4 = "1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1.";
const char* kCamera4 = "500. 0. 320. 0. 0. 500. 240. 0. 0. 0. 1. 0. 0. 0. 0. 1.";

// K with fx = fy = 500 and principal point (320, 240).
cv::Mat cameraMatrix(int size = 4)
{
    // The identity leaves 1 on the rest of the diagonal, so size 3 gives the usual camera matrix
    // and size 4 its homogeneous form. The element type has to be CV_64F because the lines below
    // write through at<double>.
    cv::Mat K = cv::Mat::eye(size, size, CV_64F);
    K.at<double>(0, 0) = 500;
    K.at<double>(1, 1) = 500;
    K.at<double>(0, 2) = 320;
    K.at<double>(1, 2) = 240;
    return K;
}

// The order of the conditions matters: cv::norm raises an error for matrices of different size or
// type, so it may run only after both were found equal. The infinity norm is the largest absolute
// difference, hence 0 means that the elements are equal without any tolerance.
bool sameMatrix(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// A NaN coordinate fails here, since no comparison with NaN holds. Failures are reported at the
// lines of this helper, which is why the table loops set a SCOPED_TRACE to tell the cases apart.
void expectNear(const cv::Point3d& actual, const cv::Point3d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectNear(const cv::Point2d& actual, const cv::Point2d& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// ---------------------------------------------------------------------------
// Projections through P = K x E

TEST(CalibrationProjection, NewCalibrationIsEmptyAndDegenerate)
{
    vyrAbstractDataCalibration calibration;
    EXPECT_EQ(calibration.identifier(), "vyrAbstractDataCalibration");
    EXPECT_EQ(calibration.getReferentialName(), "Default");
    const cv::Mat zeros = cv::Mat::zeros(4, 4, CV_64F);
    EXPECT_TRUE(sameMatrix(calibration.getIntrinsicMatrix(), zeros));
    EXPECT_TRUE(sameMatrix(calibration.getExtrinsicMatrix(), zeros));
    EXPECT_TRUE(sameMatrix(calibration.getDistortionMatrix(), zeros));
    // The value of the thrown int is checked as well as its type, so the exception is caught by
    // hand. If the call returns normally, the line after it records the failure.
    try {
        calibration.imageToWorld(cv::Point2d(10, 20), 0.0);
        ADD_FAILURE() << "no exception";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
}

TEST(CalibrationProjection, IdentityMatricesScaleByHeight)
{
    vyrAbstractDataCalibration calibration;
    calibration.setIntrinsicMatrix(cv::Mat::eye(4, 4, CV_64F));
    calibration.setExtrinsicMatrix(cv::Mat::eye(4, 4, CV_64F));
    struct Case
    {
        cv::Point2d image;
        double z;
        cv::Point3d world;
    };
    // With K and E both the identity, the height z is also the depth: image (1, 2) at z = 3 gives
    // (1 x 3, 2 x 3, 3) = (3, 6, 3), and projecting back divides by 3. The last case shows that a
    // negative z is scaled in the same way and not refused.
    const std::vector<Case> cases = {
        {{1, 2}, 3, {3, 6, 3}},
        {{-0.5, 4}, 2, {-1, 8, 2}},
        {{7, -3}, -1, {-7, 3, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        expectNear(calibration.imageToWorld(c.image, c.z), c.world);
        expectNear(calibration.worldToImage(c.world), c.image);
    }
}

TEST(CalibrationProjection, CameraAboveTheFloorSeesFloorPoints)
{
    // The camera looks along the world's z axis from 2 m away.
    vyrAbstractDataCalibration calibration;
    calibration.setIntrinsicMatrix(cameraMatrix());
    cv::Mat E = cv::Mat::eye(4, 4, CV_64F);
    // The translation is added to the world's z, so a point at height z lies at depth z + 2 from
    // the camera.
    E.at<double>(2, 3) = 2.0;
    calibration.setExtrinsicMatrix(E);
    struct Case
    {
        cv::Point2d image;
        double z;
        cv::Point3d world;
    };
    // Back-projection is (u - 320) x depth / 500 and (v - 240) x depth / 500. Image (420, 340) at
    // z = 0 has depth 2 and gives 100 x 2 / 500 = 0.4 twice; (445, 365) at z = -0.5 has depth 1.5
    // and gives 125 x 1.5 / 500 = 0.375.
    const std::vector<Case> cases = {
        {{420, 340}, 0.0, {0.4, 0.4, 0.0}},
        {{320, 240}, 0.0, {0.0, 0.0, 0.0}},
        {{220, 290}, 0.0, {-0.4, 0.2, 0.0}},
        {{445, 365}, -0.5, {0.375, 0.375, -0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        expectNear(calibration.imageToWorld(c.image, c.z), c.world);
        expectNear(calibration.worldToImage(c.world), c.image);
    }
    // E's inverse holds the camera position in its last column.
    expectNear(calibration.getPosition(), {0, 0, -2});
    // Seen at (420, 340) at height 0.5: W = (0.5, 0.5, 0.5); a 180-unit step
    // along z lands at image y = 240 + 250 / 182.5, so the ratio is
    // 180 x 0.5 x 182.5 / 18000.
    double up[3] = {0, 0, 2};
    // The vector has length 2, yet the step is 180 and not 360 units: the depth goes from 2.5 to
    // 182.5. Only the direction of the vector counts, not its length.
    EXPECT_NEAR(calibration.compute_3d_height(cv::Point(420, 340), 0.5, up), 0.9125, 1e-9);
}

// ---------------------------------------------------------------------------
// The calibration keys of the scene-context file

TEST(CalibrationRead, SampleFileStoresTheInvertedPermutedTransform)
{
    vyrAbstractDataCalibration calibration;
    ASSERT_TRUE(calibration.read(kSample));
    EXPECT_EQ(calibration.getReferentialName(), "room1");
    EXPECT_TRUE(sameMatrix(calibration.getIntrinsicMatrix(), cameraMatrix()));
    // The size tells this matrix from the one a new object holds: sameMatrix would refuse the
    // default 4 x 4 zeros against these 1 x 4 zeros.
    EXPECT_TRUE(sameMatrix(calibration.getDistortionMatrix(), cv::Mat::zeros(1, 4, CV_64F)));

    // File: identity with last column (1, 2, 3, 1). Rows 1 and 2 exchanged,
    // then inverted.
    cv::Mat permuted = (cv::Mat_<double>(4, 4) << 1, 0, 0, 1, 0, 0, 1, 3, 0, 1, 0, 2, 0, 0, 0, 1);
    // The inverse is computed in floating point, so a small tolerance takes the place of
    // sameMatrix.
    EXPECT_LT(cv::norm(calibration.getExtrinsicMatrix(), permuted.inv(), cv::NORM_INF), 1e-12);
    // The position undoes the stored inversion but not the row exchange: the file's (1, 2, 3)
    // comes out as (1, 3, 2).
    expectNear(calibration.getPosition(), {1, 3, 2});
}

TEST(CalibrationRead, IdentityTransformBecomesTheAxisExchange)
{
    vyrTest::Files files;
    const QString path = files.write(
        "c.xml", storageFile(matrixNode("intrinsicMatrix", 4, 4, "d", kCamera4)
                             + matrixNode("extrinsicMatrix", 4, 4, "d", kIdentity4)));
    vyrAbstractDataCalibration calibration;
    ASSERT_TRUE(calibration.read(path));
    // Exchanging rows 1 and 2 of the identity gives this matrix, which is its own inverse. The
    // inversion that follows the exchange therefore leaves it as it is, and an exact comparison is
    // possible.
    const cv::Mat exchange =
        (cv::Mat_<double>(4, 4) << 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(sameMatrix(calibration.getExtrinsicMatrix(), exchange));
    // Keys the file lacks: an empty referential name and distortion.
    EXPECT_EQ(calibration.getReferentialName(), "");
    // The matrix is empty rather than the 4 x 4 zeros of a new object: a successful read also
    // replaces the members whose keys are absent.
    EXPECT_TRUE(calibration.getDistortionMatrix().empty());
}

// Most contents with a bad matrix also carry a good name and good values for other keys. A reader
// that stored values while still checking would leave "room" or a camera matrix behind, and the
// comparisons with the defaults at the end of the loop would show it.
TEST(CalibrationRead, RefusedFilesChangeNothing)
{
    vyrTest::Files files;
    const QByteArray goodK = matrixNode("intrinsicMatrix", 4, 4, "d", kCamera4);
    const QByteArray goodE = matrixNode("extrinsicMatrix", 4, 4, "d", kIdentity4);
    const QByteArray name = "<referentialName>room</referentialName>\n";
    struct Case
    {
        const char* what;
        QByteArray content; // empty: no file at all
        // The line expected on standard output after the path. It names the refused key, so a case
        // also fails when the file is refused because of another matrix.
        const char* message;
    };
    // Some cases pass a simple count of values and need a check of their own. The two-channel 4 x
    // 2 matrix holds 4 x 2 x 2 = 16 numbers, as many as a 4 x 4 one. In the last case rows x cols
    // is 2^61 + 8, so times 8 channels it is 2^64 + 64, which leaves 64 in 64 bits. The content
    // with a NUL byte gives its length, 21, because the text would otherwise end at that byte.
    const std::vector<Case> cases = {
        {"missing file", QByteArray(), "Error Opening the file."},
        {"malformed file", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<referentialName>a",
         "Error Parsing the file."},
        {"file cut inside an attribute",
         "<?xml version=\"1.0\"?>\n<opencv_storage>\n<extrinsicMatrix type_id=",
         "Error Parsing the file."},
        // OpenCV's YAML parser loops for ever on it.
        {"document that starts indented", "%YAML:1.0\n -a\n-x -\n", "Error Parsing the file."},
        {"NUL byte in a comment", QByteArray("%YAML:1.0\n# a\0b\nx: 1\n", 21), "Error Parsing the file."},
        {"no extrinsic matrix", storageFile(name + goodK),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"3 x 3 extrinsic matrix",
         storageFile(name + goodK
                     + matrixNode("extrinsicMatrix", 3, 3, "d", "1. 0. 0. 0. 1. 0. 0. 0. 1.")),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"extrinsic matrix of two channels",
         storageFile(name + goodK + matrixNode("extrinsicMatrix", 4, 2, "\"2d\"", kIdentity4)),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"extrinsic matrix as text",
         storageFile(name + goodK + "<extrinsicMatrix>identity</extrinsicMatrix>"),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"extrinsic matrix short of values",
         storageFile(name + goodK
                     + matrixNode("extrinsicMatrix", 4, 4, "d", "1. 0. 0. 0. 0. 1. 0. 0.")),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"extrinsic matrix of absurd size",
         storageFile(name + goodK + matrixNode("extrinsicMatrix", 2000000000, 2000000000, "d", "1.")),
         "Invalid calibration matrix \"extrinsicMatrix\"."},
        {"intrinsic matrix as text",
         storageFile(name + "<intrinsicMatrix>K</intrinsicMatrix>" + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"intrinsic matrix too small",
         storageFile(name + matrixNode("intrinsicMatrix", 1, 2, "d", "500. 320.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"intrinsic matrix of unknown element type",
         storageFile(name + matrixNode("intrinsicMatrix", 1, 1, "q", "1.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        // Camera matrices that no projection can use.
        {"intrinsic matrix of zeros",
         storageFile(name + matrixNode("intrinsicMatrix", 3, 3, "d", "0. 0. 0. 0. 0. 0. 0. 0. 0.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"intrinsic matrix without a focal length",
         storageFile(name + matrixNode("intrinsicMatrix", 3, 3, "d", "500. 0. 320. 0. 0. 240. 0. 0. 1.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"two-row intrinsic matrix of zeros",
         storageFile(name + matrixNode("intrinsicMatrix", 2, 3, "d", "0. 0. 320. 0. 0. 240.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"intrinsic matrix holding NaN",
         storageFile(name + matrixNode("intrinsicMatrix", 3, 3, "d", ".Nan 0. 320. 0. 500. 240. 0. 0. 1.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"intrinsic matrix holding an infinity",
         storageFile(name + matrixNode("intrinsicMatrix", 3, 3, "d", "500. 0. .Inf 0. 500. 240. 0. 0. 1.") + goodE),
         "Invalid calibration matrix \"intrinsicMatrix\"."},
        {"distortion as text",
         storageFile(name + goodK + goodE + "<distortion>none</distortion>"),
         "Invalid calibration matrix \"distortion\"."},
        // rows x cols x 8 channels wraps around 2^64 to 64: as many values
        // as the data holds, for a matrix of some 10^18 elements.
        {"distortion whose size wraps around",
         storageFile(name + goodK + goodE
                     + matrixNode("distortion", 1073807362, 2147352580, "\"8d\"",
                                  QByteArray("0. ").repeated(64).constData())),
         "Invalid calibration matrix \"distortion\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For empty content only a name is made. Nothing in this test writes "absent.xml", so the
        // file cannot be left over from an earlier case.
        const QString path =
            c.content.isEmpty() ? files.path("absent.xml") : files.write("c.xml", c.content);
        vyrAbstractDataCalibration calibration;
        // GoogleTest allows one capture of standard output at a time, so each capture has to be
        // ended by GetCapturedStdout before the next round of the loop begins one.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(calibration.read(path));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  path.toStdString() + "\n" + c.message + "\n");
        // A refused read has to leave the state of a new object: the name "Default" and three 4 x
        // 4 zero matrices.
        EXPECT_EQ(calibration.getReferentialName(), "Default");
        const cv::Mat zeros = cv::Mat::zeros(4, 4, CV_64F);
        EXPECT_TRUE(sameMatrix(calibration.getIntrinsicMatrix(), zeros));
        EXPECT_TRUE(sameMatrix(calibration.getExtrinsicMatrix(), zeros));
        EXPECT_TRUE(sameMatrix(calibration.getDistortionMatrix(), zeros));
    }
}

TEST(CalibrationRead, AcceptedVariants)
{
    vyrTest::Files files;
    const QByteArray goodE = matrixNode("extrinsicMatrix", 4, 4, "d", kIdentity4);

    // A referential name that is no text reads as empty; float matrices are
    // kept as doubles; a 3 x 3 camera matrix projects with E's first rows.
    const QString path = files.write(
        "c.xml", storageFile("<referentialName>12</referentialName>\n"
                             + matrixNode("intrinsicMatrix", 3, 3, "f",
                                          "500. 0. 320. 0. 500. 240. 0. 0. 1.")
                             + matrixNode("extrinsicMatrix", 4, 4, "f", kIdentity4)));
    // The class with depth is used because it offers both projections. Its own worldToImage works
    // with the camera matrix alone, so the one through P = K x E has to be called with the base
    // class's name in front.
    vyrAbstractDataCalibrationWithDepth calibration;
    ASSERT_TRUE(calibration.read(path));
    EXPECT_EQ(calibration.getReferentialName(), "");
    EXPECT_EQ(calibration.getIntrinsicMatrix().type(), CV_64F);
    EXPECT_EQ(calibration.getExtrinsicMatrix().type(), CV_64F);
    EXPECT_TRUE(sameMatrix(calibration.getIntrinsicMatrix(), cameraMatrix(3)));
    // cv::Size takes the width first: 4 columns and 3 rows, the product of the 3 x 3 camera matrix
    // and the first three rows of E.
    EXPECT_EQ(calibration.getCalibration().size(), cv::Size(4, 3));
    // World (0.4, 2, 0.4): after the axis exchange the camera sees (0.4, 0.4, 2).
    expectNear(calibration.vyrAbstractDataCalibration::worldToImage(cv::Point3d(0.4, 2, 0.4)),
               {420, 340});

    // Without a camera matrix: read succeeds, the projections give their
    // neutral results instead of reading outside the matrices.
    vyrAbstractDataCalibrationWithDepth bare;
    ASSERT_TRUE(bare.read(files.write("bare.xml", storageFile(goodE))));
    // A missing camera matrix does not make the read fail, unlike a missing extrinsic matrix,
    // which the refusal table covers. Without it no product K x E exists, so P stays empty too.
    EXPECT_TRUE(bare.getIntrinsicMatrix().empty());
    EXPECT_TRUE(bare.getCalibration().empty());
    EXPECT_THROW(bare.imageToWorld(cv::Point2d(1, 2), 0.0), int);
    // The result has to be tested with isnan because NaN compares unequal to everything, itself
    // included.
    EXPECT_TRUE(std::isnan(bare.vyrAbstractDataCalibration::worldToImage(cv::Point3d(1, 2, 3)).x));
    // Every pixel has depth 2, so the zero point expected below comes from the missing camera
    // matrix and not from a missing depth.
    cv::Mat depth(480, 640, CV_32F, cv::Scalar(2.0f));
    bare.setDepthInformation(depth);
    expectNear(bare.imageToWorld(cv::Point2d(420, 340)), {0, 0, 0});
    expectNear(bare.worldToImage(cv::Point3d(0.4, 0.4, 2)), {0, 0});
}

// ---------------------------------------------------------------------------
// Copies

TEST(CalibrationCopy, CopiesShareMatricesUntilOneIsReplaced)
{
    vyrAbstractDataCalibration a;
    a.setIntrinsicMatrix(cameraMatrix());
    a.setReferentialName("room");
    vyrAbstractDataCalibration b;
    b = a;
    vyrAbstractDataCalibration c(a);
    EXPECT_EQ(b.getReferentialName(), "room");
    // Equal values would also hold for separate copies of the elements. Equal data pointers show
    // that the assigned and the copy-constructed object refer to the same storage.
    EXPECT_EQ(b.getIntrinsicMatrix().data, a.getIntrinsicMatrix().data);
    EXPECT_EQ(c.getIntrinsicMatrix().data, a.getIntrinsicMatrix().data);

    // The setter puts another matrix in place of the held one and does not write into the shared
    // elements. If it wrote into them, b would change together with a.
    a.setIntrinsicMatrix(cv::Mat::eye(4, 4, CV_64F));
    EXPECT_TRUE(sameMatrix(b.getIntrinsicMatrix(), cameraMatrix()));
}

TEST(CalibrationCopy, CopiesBetweenTheTwoClassesWarnAndCopyNothing)
{
    vyrAbstractDataCalibrationWithDepth withDepth;
    withDepth.setReferentialName("depth");
    // The 2 x 2 size differs from the 480 x 640 default, so the check of the rows at the end can
    // tell whether this map was kept.
    withDepth.setDepthInformation(cv::Mat(2, 2, CV_32F, cv::Scalar(5.0f)));
    vyrAbstractDataCalibration plain;
    plain.setReferentialName("plain");

    {
        vyrTest::LogCapture log(0);
        plain.copy(withDepth);
        // The warning is the only sign that the copy did nothing: the call reports no failure, and
        // plain keeps its name.
        EXPECT_EQ(log.count(17, kSlicing), 1);
        EXPECT_EQ(plain.getReferentialName(), "plain");
    }
    {
        vyrTest::LogCapture log(0);
        withDepth = static_cast<const vyrAbstractDataCalibrationWithDepth&>(withDepth);
        withDepth.copy(plain);
        // The count covers both statements above, the assignment of the object to itself and the
        // copy from the plain class. It does not say how the two messages are divided between
        // them.
        EXPECT_EQ(log.count(17, kSlicing), 2);
        EXPECT_EQ(withDepth.getReferentialName(), "depth");
        EXPECT_EQ(withDepth.getDepthInformation().rows, 2);
    }
}

TEST(CalibrationCopy, DepthMapIsSharedAndLeftOutNamesStayBehind)
{
    vyrAbstractDataCalibrationWithDepth source;
    source.setReferentialName("room");
    source.setListContextObjectsForbiddenInPlanComputation("bed, door");

    vyrAbstractDataCalibrationWithDepth copied(source);
    // The caller owns what clone returns, so the pointer goes straight into a unique_ptr.
    std::unique_ptr<vyrAbstractDataCalibrationWithDepth> cloned(source.clone());
    vyrAbstractDataCalibrationWithDepth assigned;
    {
        vyrTest::LogCapture log(0);
        assigned = source;
        // Between two objects of the class with depth the assignment logs nothing, in contrast to
        // the copies across classes in the test before.
        EXPECT_TRUE(log.entries.empty());
    }
    for (const vyrAbstractDataCalibrationWithDepth* c : {&copied, cloned.get(), &assigned}) {
        EXPECT_EQ(c->identifier(), "vyrAbstractDataCalibrationWithDepth");
        EXPECT_EQ(c->getReferentialName(), "room");
        // The three ways of copying share the depth map instead of duplicating it, so a write into
        // the map's elements through one holder is seen by the others.
        EXPECT_EQ(c->getDepthInformation().data, source.getDepthInformation().data);
    }
    // The list of left-out names is not carried over by any of the three ways. A copy that is to
    // fit a plane with the same exceptions has to be given the list again.
    EXPECT_EQ(copied.getListContextObjectsForbiddenInPlanComputation(), "");
    EXPECT_EQ(cloned->getListContextObjectsForbiddenInPlanComputation(), "");
    EXPECT_EQ(assigned.getListContextObjectsForbiddenInPlanComputation(), "");
}

// ---------------------------------------------------------------------------
// Depth map and pinhole projections

TEST(DepthProjection, NewObjectHasAZeroMapAndBackProjectsToTheOrigin)
{
    vyrAbstractDataCalibrationWithDepth calibration;
    const cv::Mat& map = calibration.getDepthInformation();
    EXPECT_EQ(map.rows, 480);
    EXPECT_EQ(map.cols, 640);
    EXPECT_EQ(map.type(), CV_32F);
    EXPECT_EQ(cv::countNonZero(map), 0);
    // With a camera matrix in place, the origin expected below can come only from the zero depth:
    // 100 x 0 / 500 = 0.
    calibration.setIntrinsicMatrix(cameraMatrix());
    expectNear(calibration.imageToWorld(cv::Point2d(420, 340)), {0, 0, 0});
}

TEST(DepthProjection, PinholeTable)
{
    vyrAbstractDataCalibrationWithDepth calibration;
    calibration.setIntrinsicMatrix(cameraMatrix());
    cv::Mat depth = cv::Mat::zeros(480, 640, CV_32F);
    // at takes the row first, so image point (420, 340) is element (340, 420).
    depth.at<float>(340, 420) = 2.0f;
    depth.at<float>(240, 320) = 1.5f;
    depth.at<float>(140, 220) = 1.0f;
    depth.at<float>(20, 10) = 3.0f;
    calibration.setDepthInformation(depth);

    struct Case
    {
        cv::Point2d image;
        cv::Point3d world;
    };
    // The fraction of an image position is dropped for the look-up but kept for the projection:
    // (420.9, 340.9) takes the depth 2 of pixel (420, 340) and gives 100.9 x 2 / 500 = 0.4036. A
    // position without depth or outside the map gives the origin.
    const std::vector<Case> backProjections = {
        {{420, 340}, {0.4, 0.4, 2.0}},
        {{320, 240}, {0.0, 0.0, 1.5}},
        {{220, 140}, {-0.2, -0.2, 1.0}},
        {{420.9, 340.9}, {0.4036, 0.4036, 2.0}}, // the depth of pixel (420, 340)
        {{100, 100}, {0, 0, 0}},                 // no depth there
        {{-5, 10}, {0, 0, 0}},                   // outside the map
    };
    for (const Case& c : backProjections) {
        SCOPED_TRACE(c.image);
        expectNear(calibration.imageToWorld(c.image), c.world, 1e-6);
    }
    // The way back is 500 x X / Z + 320 and 500 x Y / Z + 240: for (-0.2, -0.2, 1) that is -100 +
    // 320 = 220 and -100 + 240 = 140.
    const std::vector<Case> projections = {
        {{420, 340}, {0.4, 0.4, 2.0}},
        {{220, 140}, {-0.2, -0.2, 1.0}},
        {{320, 240}, {5.0, -7.0, 0.0}}, // Z = 0 gives the principal point
    };
    for (const Case& c : projections) {
        SCOPED_TRACE(c.world);
        expectNear(calibration.worldToImage(c.world), c.image);
    }
    // The map is shared with the caller's matrix.
    depth.at<float>(0, 0) = 9.0f;
    EXPECT_EQ(calibration.depthVal(0, 0), 9.0f);
}

TEST(DepthProjection, DepthValTruncatesAndIsZeroOutsideTheMap)
{
    vyrAbstractDataCalibrationWithDepth calibration;
    cv::Mat depth(480, 640, CV_32F);
    // The value tells which pixel was read: row 20, column 10 holds 20010, so exchanged
    // coordinates would show. The largest value, 479639, is below 2^24 and therefore exact in a
    // float.
    for (int r = 0; r < depth.rows; ++r)
        for (int c = 0; c < depth.cols; ++c)
            depth.at<float>(r, c) = float(r * 1000 + c);
    calibration.setDepthInformation(depth);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double x, y;
        float value;
    };
    // Truncation goes towards zero, so -0.5 still reads column 0 (3 x 1000 + 0 = 3000), while -1
    // is outside. For 1e300, infinity and NaN the conversion to int is undefined in C++, so the
    // range has to be tested on the double before any conversion.
    const std::vector<Case> cases = {
        {10.9, 20.7, 20010.0f}, {0, 0, 0.0f},      {639.99, 479.99, 479639.0f},
        {-0.5, 3, 3000.0f},     {-1, 3, 0.0f},     {640, 3, 0.0f},
        {3, 480, 0.0f},         {1e300, 3, 0.0f},  {3, -1e300, 0.0f},
        {nan, 3, 0.0f},         {inf, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(calibration.depthVal(c.x, c.y), c.value);
    }

    // Camera depth images (16-bit millimetres) are read as their values.
    cv::Mat millimetres(480, 640, CV_16U, cv::Scalar(1234));
    // No unit is converted: 1234 stays 1234, and results computed from such a map are in
    // millimetres.
    calibration.setDepthInformation(millimetres);
    EXPECT_EQ(calibration.depthVal(10, 10), 1234.0f);
    calibration.setDepthInformation(cv::Mat());
    EXPECT_EQ(calibration.depthVal(0, 0), 0.0f);
}

// ---------------------------------------------------------------------------
// The raw depth frame file

QByteArray depthFile(int32_t rows, int32_t cols, const std::vector<float>& values)
{
    // The file starts with two 32-bit counts, rows then columns, followed by the values as 32-bit
    // floats row by row, all in the byte order of the machine. The counts are not compared with
    // the number of values, which the tests of bad files use.
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char*>(&rows), 4);
    bytes.append(reinterpret_cast<const char*>(&cols), 4);
    for (float v : values)
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    return bytes;
}

TEST(DepthFile, GoodFilesReplaceTheMap)
{
    vyrTest::Files files;
    struct Case
    {
        const char* what;
        QByteArray content;
        int rows, cols;
        std::vector<float> values;
    };
    // Bytes after the announced data are ignored: the 1 x 1 file holds two floats and only 0.5 is
    // read. A count of zero is a valid file, and the other count is kept, so the map becomes 0 x 3
    // or 4 x 0.
    const std::vector<Case> cases = {
        {"2 x 3", depthFile(2, 3, {1, 2, 3, 4, 5, 6}), 2, 3, {1, 2, 3, 4, 5, 6}},
        {"1 x 1 with bytes beyond the data", depthFile(1, 1, {0.5f, 9}), 1, 1, {0.5f}},
        {"no rows", depthFile(0, 3, {}), 0, 3, {}},
        {"no columns", depthFile(4, 0, {}), 4, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vyrAbstractDataCalibrationWithDepth calibration;
        testing::internal::CaptureStdout();
        calibration.setDepthInformation(files.write("depth.raw", c.content));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Depth RAW file read successfully\n");
        const cv::Mat& map = calibration.getDepthInformation();
        EXPECT_EQ(map.rows, c.rows);
        EXPECT_EQ(map.cols, c.cols);
        EXPECT_EQ(map.type(), CV_32F);
        std::vector<float> values;
        // The elements are collected row by row, the order of the file, so a map filled by columns
        // would not match.
        for (int r = 0; r < map.rows; ++r)
            for (int col = 0; col < map.cols; ++col)
                values.push_back(map.at<float>(r, col));
        EXPECT_EQ(values, c.values);
    }
}

TEST(DepthFile, BadFilesAreReportedAndLeaveTheMap)
{
    vyrTest::Files files;
    struct Case
    {
        const char* what;
        QByteArray content;
        const char* message;
    };
    // The sizes probe the arithmetic of the length check. The 2 x 3 file needs 24 bytes of data
    // and has 16. 100000 x 100000 is more than 32 bits hold. The largest counts need 2^64 - 2^34 +
    // 4 bytes, which fits an unsigned 64-bit number but not a signed one.
    const std::vector<Case> cases = {
        {"fewer values than announced", depthFile(2, 3, {1, 2, 3, 4}),
         "Depth RAW file not read: the file is shorter than its header announces.\n"},
        {"header only", depthFile(1, 1, {}),
         "Depth RAW file not read: the file is shorter than its header announces.\n"},
        {"huge counts", depthFile(100000, 100000, {1}),
         "Depth RAW file not read: the file is shorter than its header announces.\n"},
        {"largest counts", depthFile(INT32_MAX, INT32_MAX, {}),
         "Depth RAW file not read: the file is shorter than its header announces.\n"},
        {"negative rows", depthFile(-2, 3, {1, 2, 3, 4, 5, 6}),
         "Depth RAW file not read: the header announces a negative size.\n"},
        {"negative columns", depthFile(1, INT32_MIN, {}),
         "Depth RAW file not read: the header announces a negative size.\n"},
        {"truncated header", QByteArray("\x02\x00\x00\x00\x03", 5),
         "Depth RAW file not read: the header is incomplete.\n"},
        {"empty file", QByteArray(), "Depth RAW file not read: the header is incomplete.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vyrAbstractDataCalibrationWithDepth calibration;
        // The address is noted before the read, so the comparison further down also notices a map
        // of the same size that was allocated anew.
        const uchar* before = calibration.getDepthInformation().data;
        testing::internal::CaptureStdout();
        calibration.setDepthInformation(files.write("depth.raw", c.content));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(calibration.getDepthInformation().data, before);
        EXPECT_EQ(calibration.getDepthInformation().size(), cv::Size(640, 480));
    }

    // A file that cannot be opened changes nothing and says nothing.
    vyrAbstractDataCalibrationWithDepth calibration;
    testing::internal::CaptureStdout();
    calibration.setDepthInformation(files.path("absent.raw"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(calibration.getDepthInformation().size(), cv::Size(640, 480));
}

TEST(DepthFile, SameShapeReusesTheMapStorage)
{
    vyrTest::Files files;
    vyrAbstractDataCalibrationWithDepth calibration;
    // The matrix has the size and element type that the file announces, which is the condition for
    // its storage to be used again.
    cv::Mat shared(2, 3, CV_32F, cv::Scalar(0.0f));
    calibration.setDepthInformation(shared);
    testing::internal::CaptureStdout();
    calibration.setDepthInformation(files.write("depth.raw", depthFile(2, 3, {1, 2, 3, 4, 5, 6})));
    // The success message is of no interest here, but the capture has to be ended before another
    // one can begin.
    testing::internal::GetCapturedStdout();
    // Reading into the existing storage also overwrites the matrix the caller handed in. A caller
    // that still needs its own values has to pass a clone.
    EXPECT_EQ(calibration.getDepthInformation().data, shared.data);
    EXPECT_EQ(shared.at<float>(1, 2), 6.0f);
}

// ---------------------------------------------------------------------------
// Planes

TEST(Plane, DistanceProjectionAndMagnitude)
{
    vyrAbstractDataCalibrationWithDepth c;
    struct DistanceCase
    {
        cv::Point3d point;
        std::vector<double> plane;
        double distance;
    };
    // The distance is divided by the length of the normal: for z = 3 and the plane (0, 0, 2, -4)
    // it is (2 x 3 - 4) / 2 = 1. A plane with fewer than four coefficients gives 0, the same
    // result as for a point on the plane.
    const std::vector<DistanceCase> distances = {
        {{1, 1, 3}, {0, 0, 2, -4}, 1.0},
        {{1, 1, 3}, {0, 0, 2}, 0.0},
        {{1, 1, 3}, {}, 0.0},
        {{3, 4, 0}, {0.6, 0.8, 0, 0}, 5.0},
        {{0, 0, -1}, {0, 0, 1, 1}, 0.0},
    };
    for (const DistanceCase& d : distances)
        EXPECT_DOUBLE_EQ(c.computePointDistanceToPlane(d.point, d.plane), d.distance);

    std::vector<double> floor = {0, 0, 1, -2};
    expectNear(c.pointProjectionOntoPlane({1, 2, 5}, floor), {1, 2, 2});
    // The normal (1, 1, 0) is not of unit length. The value at (2, 0, 7) is 2, divided by the
    // squared length 2 it is 1, and the point moves back by one normal to (1, -1, 7).
    std::vector<double> tilted = {1, 1, 0, 0};
    expectNear(c.pointProjectionOntoPlane({2, 0, 7}, tilted), {1, -1, 7});
    // With a coefficient missing, the point comes back unchanged.
    std::vector<double> incomplete = {0, 0, 1};
    expectNear(c.pointProjectionOntoPlane({1, 2, 5}, incomplete), {1, 2, 5});

    EXPECT_DOUBLE_EQ(c.vectorMagnitude({3, 4, 12}), 13.0);
    EXPECT_DOUBLE_EQ(c.vectorMagnitude({0, 0, 0}), 0.0);
}

struct Element
{
    std::string semantic, name, shape;
    std::vector<cv::Point3d> points;
};

// A scene-context file as OpenCV writes it.
QString writeContext(vyrTest::Files& files, const std::vector<Element>& elements)
{
    const QString path = files.path("context.xml");
    // Names and values alternate in the stream, and each opened "[" or "{" has to be closed again
    // in order. Height, isClosed and radius are the same for all the elements; these tests vary
    // only the name, semantic, shape and points.
    cv::FileStorage fs(path.toStdString(), cv::FileStorage::WRITE);
    fs << "contextList" << "[";
    for (const Element& e : elements) {
        fs << "{" << "semantic" << e.semantic << "name" << e.name << "height" << 0 << "shape"
           << e.shape << "isClosed" << 1 << "radius" << 100.0 << "points" << "[";
        for (const cv::Point3d& p : e.points)
            fs << "{" << "x" << p.x << "y" << p.y << "z" << p.z << "}";
        fs << "]" << "}";
    }
    fs << "]";
    // Releasing the storage finishes the document and closes the file, so it is complete before
    // the path is handed to a reader.
    fs.release();
    return path;
}

std::vector<double> fit(const std::vector<Element>& elements, const std::string& leftOut,
                        std::string* printed = nullptr)
{
    vyrTest::Files files;
    vyrDataContext context;
    // An ASSERT macro returns without a value and would not compile in a function that returns a
    // vector, so a failed read is recorded and the fit still runs.
    EXPECT_TRUE(context.read(writeContext(files, elements)));
    vyrAbstractDataCalibrationWithDepth calibration;
    calibration.setListContextObjectsForbiddenInPlanComputation(leftOut);
    testing::internal::CaptureStdout();
    std::vector<double> plane = calibration.computePlaneEquationFromContextualObjects(&context);
    // The capture is ended whether or not the caller asked for the text.
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return plane;
}

// The plane up to the sign of its normal.
void expectPlane(std::vector<double> plane, const std::vector<double>& expected)
{
    // The size is asserted first because the lines below index the vector. When it fails, only
    // this helper is left and the calling test goes on.
    ASSERT_EQ(plane.size(), 4u);
    // A normal and its opposite describe the same plane, so all four coefficients are flipped when
    // the two normals point apart: (0, 0, -1, 2) against (0, 0, 1, -2) has the product -1 and
    // matches after the flip. The length is not adjusted, so expected planes have to be given with
    // a unit normal.
    const double sign = (plane[0] * expected[0] + plane[1] * expected[1] + plane[2] * expected[2])
                        < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(sign * plane[i], expected[i], 1e-5) << "coefficient " << i;
}

TEST(GroundPlane, FitTable)
{
    // The plane z = x / 2 + 1 is x - 2z + 2 = 0, whose normal (1, 0, -2) has length sqrt(5).
    // Multiplying by s brings it to unit length.
    const double s = 1.0 / std::sqrt(5.0);
    struct Case
    {
        const char* what;
        std::vector<Element> elements;
        const char* leftOut;
        std::vector<double> plane;
    };
    // The unused vertices lie off the expected plane, so using them would change the fit. Names
    // are separated by commas or blanks, and empty entries do no harm. Each entry leaves out one
    // element, so two elements called w need "w w". A name has to match in full and in case: if
    // "flo" or "Floor" removed the floor, no plane would be left and the size check would fail.
    const std::vector<Case> cases = {
        {"three vertices of one zone",
         {{"zone", "floor", "polygon", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, "", {0, 0, 1, 0}},
        {"floor at height 2 across two elements",
         {{"zone", "a", "polygon", {{0, 0, 2}, {4, 0, 2}}},
          {"wall", "b", "polygon", {{4, 3, 2}, {0, 3, 2}}}},
         "", {0, 0, 1, -2}},
        {"tilted plane z = x / 2 + 1",
         {{"object", "ramp", "polygon", {{0, 0, 1}, {2, 0, 2}, {0, 2, 1}, {2, 2, 2}}}}, "",
         {s, 0, -2 * s, 2 * s}},
        {"left-out wall, circle and cube vertices are not used",
         {{"zone", "floor", "polygon", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0}}},
          {"wall", "north", "polygon", {{0, 5, 0}, {0, 5, 3}, {5, 5, 3}}},
          {"zone", "rug", "circle", {{1, 1, 9}}},
          {"object", "table", "cube", {{2, 2, 7}, {3, 3, 8}}}},
         "north", {0, 0, 1, 0}},
        {"comma and blank separated names",
         {{"wall", "east", "polygon", {{5, 0, 0}, {5, 0, 3}, {5, 5, 3}}},
          {"zone", "floor", "polygon", {{0, 0, 1}, {5, 0, 1}, {0, 5, 1}}},
          {"wall", "west", "polygon", {{0, 0, 0}, {0, 0, 3}, {0, 5, 3}}}},
         ",east, ,west,", {0, 0, 1, -1}},
        {"a name listed twice leaves out two elements of that name",
         {{"wall", "w", "polygon", {{5, 0, 0}, {5, 0, 3}, {5, 5, 3}}},
          {"wall", "w", "polygon", {{0, 0, 0}, {0, 0, 3}, {0, 5, 3}}},
          {"zone", "floor", "polygon", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}}},
         "w w", {0, 0, 1, 0}},
        {"names that match nothing, or only in part",
         {{"zone", "floor", "polygon", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, "flo, Floor, floor2",
         {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectPlane(fit(c.elements, c.leftOut), c.plane);
    }
}

TEST(GroundPlane, ElementsUsedAreListedInOrder)
{
    std::string printed;
    fit({{"zone", "a", "polygon", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
         {"wall", "b", "polygon", {}},
         {"zone", "c", "circle", {{1, 2, 3}}}},
        "b", &printed);
    // Only the left-out element is missing from the listing. The circle c is still expected there,
    // although circles add no vertex to the fit.
    EXPECT_EQ(printed.find("Name: b"), std::string::npos);
    const size_t a = printed.find("Name: a\n");
    const size_t c = printed.find("Name: c\n");
    // Both names have to be found before their places are compared: npos is the largest size_t, so
    // a missing c would otherwise count as coming after a.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, c);
}

TEST(GroundPlane, NoUsableVertexGivesNoPlane)
{
    std::string printed;
    // Every element left out: nothing printed.
    EXPECT_TRUE(fit({{"zone", "a", "polygon", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, "a", &printed)
                    .empty());
    EXPECT_EQ(printed, "");
    // Only circles and cubes: no vertex to fit.
    EXPECT_TRUE(fit({{"zone", "rug", "circle", {{1, 1, 0}}},
                     {"object", "table", "cube", {{2, 2, 7}, {3, 3, 8}}}},
                    "")
                    .empty());
    // No elements at all, and no context.
    EXPECT_TRUE(fit({}, "").empty());
    // A null context is accepted and gives an empty plane, like a context without elements.
    // Callers have to check for the empty vector before they use the coefficients.
    vyrAbstractDataCalibrationWithDepth calibration;
    EXPECT_TRUE(calibration.computePlaneEquationFromContextualObjects(nullptr).empty());
}

TEST(GroundPlane, SampleFileFloorWithoutTheOddElements)
{
    // The context reader and the calibration reader take their own keys from the same file, and
    // the fit then combines the two objects.
    vyrDataContext context;
    ASSERT_TRUE(context.read(kSample));
    vyrAbstractDataCalibrationWithDepth calibration;
    ASSERT_TRUE(calibration.read(kSample));
    // The names are given with a comma and no blank, and have to be set before the fit, which
    // looks at them to choose its elements.
    calibration.setListContextObjectsForbiddenInPlanComputation("northWall,lamp");
    testing::internal::CaptureStdout();
    const std::vector<double> plane = calibration.computePlaneEquationFromContextualObjects(&context);
    testing::internal::GetCapturedStdout();
    expectPlane(plane, {0, 0, 1, 0});
}

} // namespace
