/*
 * Checks the ground detection plugin from the outside, through the process object the factory
 * hands out. Synthetic rooms with a known floor test accuracy and the dropping of an old plane, a
 * temporary parameter file tests how bad settings are refused, and generated scenes test the fit
 * on sensor noise. planeError() measures a found plane against the true one. Tests make their own
 * detection objects, so settings and planes do not carry over from one test to the next.
 */
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include "ProcessPlugins.h"
#include "mroPlugin.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessGroundDetection.h"

#include "ConsoleOutput.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

const QString Type = QStringLiteral("DepthMapProcessGroundDetection");

// Loads the plugin before asking for the process, and gives a null pointer when loading fails, so
// callers assert on the result before using it.
std::unique_ptr<vyrAbstractProcessGroundDetection> newDetection()
{
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE)))
        return nullptr;
    return vyrTest::createProcess<vyrAbstractProcessGroundDetection>(Type);
}

// Builds a pinhole matrix with one focal length for both axes and no skew; the values must match
// those the depth map was rendered with, or the back-projected floor comes out bent or tilted.
vyrAbstractDataCalibrationWithDepth calibration(double f, double cx, double cy)
{
    vyrAbstractDataCalibrationWithDepth c;
    cv::Mat k = cv::Mat::eye(3, 3, CV_64F);
    k.at<double>(0, 0) = f;
    k.at<double>(1, 1) = f;
    k.at<double>(0, 2) = cx;
    k.at<double>(1, 2) = cy;
    c.setIntrinsicMatrix(k);
    return c;
}

// Angle in degrees between the normals and difference of the offsets (mm)
// of two planes with unit normals.
void planeError(const std::vector<double>& a, const std::vector<double>& b, double& degrees, double& offset)
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Rounding can push the dot product of two unit normals just above 1, where acos would give
    // NaN. The absolute value makes opposite normals count as parallel.
    degrees = std::acos(std::min(1.0, std::fabs(dot))) * 180.0 / CV_PI;
    // With opposite normals the same plane has offsets of opposite sign: 2500 against -2500 must
    // give 0, not 5000.
    offset = std::fabs(a[3] - (dot < 0 ? -b[3] : b[3]));
}

// A camera 2500 mm above the floor, tilted down by 35 degrees, facing a wall
// 4 m away (measured along the floor), with a 700 mm high table top in front
// of it: the depth each pixel sees, in millimetres.
cv::Mat syntheticRoom(double f, double cx, double cy, std::vector<double>& floor)
{
    const double tilt = 35.0 * CV_PI / 180.0;
    // Room axes in camera coordinates: up and horizontal forward.
    const cv::Vec3d up(0, -std::cos(tilt), -std::sin(tilt));
    // Perpendicular to up, so distances along the floor and heights above it can be read off by
    // dot products.
    const cv::Vec3d forward(0, -std::sin(tilt), std::cos(tilt));
    const double height = 2500.0;
    // The normal is the up direction and the camera is the origin, so the plane's offset is simply
    // the camera height.
    floor = {up[0], up[1], up[2], height};
    cv::Mat depth(480, 640, CV_16U, cv::Scalar(0));
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c) {
            // With z fixed at 1, the factor that stretches the ray to a surface is itself the
            // depth in millimetres. The smallest factor wins, as the nearest surface hides the
            // others.
            const cv::Vec3d ray((c - cx) / f, (r - cy) / f, 1.0);
            double best = 1e18;
            // Floor: up . p + height = 0.
            const double toward = up.dot(ray);
            // Only rays heading downwards meet the floor. For the central ray of a camera centred
            // on 320, 240, toward is -sin 35 = -0.574, so the floor lies at 2500 / 0.574, about
            // 4359 mm, in front of the wall at about 4883 mm.
            if (toward < 0)
                best = std::min(best, -height / toward);
            // Wall: forward . p = 4000.
            const double ahead = forward.dot(ray);
            if (ahead > 0)
                best = std::min(best, 4000.0 / ahead);
            // Table top: 700 above the floor, 1.5 to 2.5 m ahead, 1 m wide.
            if (toward < 0) {
                // The table plane is 1800 mm below the camera. The central ray reaches it at about
                // 3138 mm, which is 2571 mm ahead and so just past the table's far edge: that
                // pixel sees the floor.
                const double t = -(height - 700.0) / toward;
                const cv::Vec3d p = t * ray;
                if (forward.dot(p) > 1500 && forward.dot(p) < 2500 && std::fabs(p[0]) < 500)
                    best = std::min(best, t);
            }
            // A ray that meets no surface keeps 0, the mark for no measurement; the others are
            // rounded to whole millimetres and capped at what 16 bits hold.
            if (best < 1e17)
                depth.at<uint16_t>(r, c) = uint16_t(std::min(65535.0, std::round(best)));
        }
    return depth;
}

TEST(GroundDetectionPlugin, RegistersItsProcessType)
{
    // Asserted first, since the pointer fetched next is dereferenced without a check.
    ASSERT_NE(vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE)), nullptr);
    mroPlugin* plugin = vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
    EXPECT_EQ(plugin->name(), QStringLiteral("DepthMapProcessGroundDetectionPlugin"));
    EXPECT_EQ(plugin->types(), QStringList{Type});
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessGroundDetection"));
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(detection->identifier(), Type);
    // Before the first depth map the coefficients are empty, which is also how a failed search
    // shows.
    EXPECT_TRUE(detection->getGroundPlaneEquationCoef().empty());
}

TEST(GroundDetection, FloorIsFoundBesideWallAndTable)
{
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    // Differs from the default focal length of 525, so the calibration has to reach the fit for
    // the limits below to hold.
    detection->setCalibrationWithDepth(calibration(570.0, 320.0, 240.0));
    std::vector<double> floor;
    const cv::Mat depth = syntheticRoom(570.0, 320.0, 240.0, floor);

    // Millimetres and metres give the same plane.
    cv::Mat metres;
    // 4359 mm becomes 4.359, which the fit scales back to millimetres for float maps.
    depth.convertTo(metres, CV_32F, 0.001);
    for (const cv::Mat& map : {depth, metres}) {
        detection->computeGroundPlaneFromDepthMap(map);
        const std::vector<double> plane = detection->getGroundPlaneEquationCoef();
        // An assertion rather than an expectation, as planeError() indexes four coefficients.
        ASSERT_EQ(plane.size(), 4u);
        double degrees = 0, offset = 0;
        planeError(plane, floor, degrees, offset);
        EXPECT_LT(degrees, 0.2);
        EXPECT_LT(offset, 5.0);
        EXPECT_GT(plane[3], 0.0); // the normal points to the camera

        // The supporting points lie on the floor, within the band of the
        // default settings (15 mm + 4 mm per square metre of depth); the
        // shifted plane and points move together towards the camera.
        const std::list<cv::Point3f> points = detection->getGroundPlanePoints();
        ASSERT_GT(points.size(), 1000u);
        const std::vector<double> shifted = detection->getShiftedGroundPlaneEquationCoef(100.0f);
        const std::list<cv::Point3f> moved = detection->getShiftedGroundPlanePoints(100.0f);
        // The lists are walked in step below, so equal length is needed, and point i of one must
        // correspond to point i of the other.
        ASSERT_EQ(moved.size(), points.size());
        auto m = moved.begin();
        for (auto p = points.begin(); p != points.end(); ++p, ++m) {
            const double onFloor = plane[0] * p->x + plane[1] * p->y + plane[2] * p->z + plane[3];
            const double onShifted = shifted[0] * m->x + shifted[1] * m->y + shifted[2] * m->z + shifted[3];
            const double z = p->z / 1000.0;
            // The extra 0.01 mm leaves room for the points being stored as floats.
            ASSERT_LE(std::fabs(onFloor), 15.0 + 4.0 * z * z + 0.01);
            ASSERT_NEAR(onShifted, onFloor, 0.5);
            // An original point measures 100 mm less against the shifted plane: the plane has
            // moved up towards the camera, so a height of 2500 becomes 2400.
            ASSERT_NEAR(shifted[0] * p->x + shifted[1] * p->y + shifted[2] * p->z + shifted[3], onFloor - 100.0, 0.5);
        }
    }
}

TEST(GroundDetection, NoFloorNoPlane)
{
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    std::vector<double> floor;
    // No calibration is set in this test, so the room is rendered with the same intrinsics as the
    // defaults of GroundPlaneSettings.
    const cv::Mat room = syntheticRoom(525.0, 319.5, 239.5, floor);
    detection->computeGroundPlaneFromDepthMap(room);
    ASSERT_EQ(detection->getGroundPlaneEquationCoef().size(), 4u);

    // A wall alone, no depth at all, a depth map of another type: the plane
    // found before is dropped.
    const cv::Mat wall(480, 640, CV_16U, cv::Scalar(3000));
    const cv::Mat nothing(480, 640, CV_16U, cv::Scalar(0));
    const cv::Mat bytes(480, 640, CV_8U, cv::Scalar(30));
    for (const cv::Mat& map : {wall, nothing, bytes, cv::Mat()}) {
        // Repeated for every map, so that there is a plane to drop each time and an empty answer
        // is not left over from the previous round.
        detection->computeGroundPlaneFromDepthMap(room);
        vyrTest::ConsoleOutput::of([&] { detection->computeGroundPlaneFromDepthMap(map); });
        EXPECT_TRUE(detection->getGroundPlaneEquationCoef().empty());
        EXPECT_TRUE(detection->getGroundPlanePoints().empty());
        EXPECT_TRUE(detection->getShiftedGroundPlaneEquationCoef(10.0f).empty());
        EXPECT_TRUE(detection->getShiftedGroundPlanePoints(10.0f).empty());
    }
}

TEST(GroundDetection, ParameterFileLinesAreCheckedByKey)
{
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    QTemporaryDir dir;
    const std::string path = dir.filePath("params.txt").toStdString();
    // A tilt limit of 10 degrees refuses the floor of a camera tilted by 35.
    std::ofstream(path) << "# ground\nmaxTilt 10\niterations -4\nsampleStep 2.5\nunknownKey 3\nminDepth\n";
    // The temporary stream above is closed at the end of its statement, so the file is complete
    // when it is read here.
    const auto out = vyrTest::ConsoleOutput::of([&] { detection->setParameterFile(path); });
    EXPECT_NE(out.out.find("parameter iterations: -4 OUT OF RANGE 1:100000, 400 kept"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("parameter sampleStep: 2.5 OUT OF RANGE 1:64, 4 kept"), std::string::npos);
    EXPECT_NE(out.out.find("unknown parameter 'unknownKey' refused"), std::string::npos);
    // A key without a value is reported with empty quotes.
    EXPECT_NE(out.out.find("parameter minDepth: '' is not a number"), std::string::npos);
    std::vector<double> floor;
    detection->computeGroundPlaneFromDepthMap(syntheticRoom(525.0, 319.5, 239.5, floor));
    // The valid maxTilt line took effect despite the bad lines after it: cos 35 = 0.819 falls
    // short of cos 10 = 0.985.
    EXPECT_TRUE(detection->getGroundPlaneEquationCoef().empty());

    const auto missing = vyrTest::ConsoleOutput::of([&] { detection->setParameterFile(path + ".missing"); });
    EXPECT_NE(missing.out.find("cannot open the parameter file"), std::string::npos);
}

// On rendered frames of people walking, with the sensor's noise, the plane
// lies within 2 degrees and 20 mm of the room's floor, seen by cameras of
// different heights, tilts and focal lengths.
TEST(GroundDetection, GeneratedFramesGiveTheTrueFloor)
{
    struct Case
    {
        const char* scene;
        int camera;
        std::vector<int> frames;
    };
    const Case cases[] = {{"feet-walks", 0, {0, 30, 75, 120, 180, 240}},
                          {"two-people-crossing", 0, {60, 200}},
                          {"two-people-crossing", 1, {60, 200}}};
    for (const Case& c : cases) {
        SceneDescription scene;
        QString error;
        ASSERT_TRUE(SceneDescription::fromFile(QStringLiteral(VYR_TESTDATA_DIR "/scenes/%1.json").arg(c.scene), scene,
                                               &error))
            << error.toStdString();
        SceneGenerator generator(scene);
        SceneRenderer& renderer = generator.renderer(c.camera);
        const SceneDescription::Camera& camera = renderer.camera();
        // The renderer's own floor is the reference, already in camera millimetres like the plane
        // it is compared with.
        const std::array<double, 4> plane = renderer.floorPlaneCameraMm();
        const std::vector<double> floor(plane.begin(), plane.end());

        // One detection per case, reused over its frames, so each frame also has to replace the
        // plane of the one before.
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->setCalibrationWithDepth(calibration(camera.fx, camera.cx, camera.cy));
        double worstDegrees = 0, worstOffset = 0;
        for (int frame : c.frames) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            generator.renderFrame(frame, c.camera, image, truth);
            detection->computeGroundPlaneFromDepthMap(image.depth);
            const std::vector<double> plane = detection->getGroundPlaneEquationCoef();
            ASSERT_EQ(plane.size(), 4u) << c.scene << " frame " << frame;
            double degrees = 0, offset = 0;
            planeError(plane, floor, degrees, offset);
            worstDegrees = std::max(worstDegrees, degrees);
            worstOffset = std::max(worstOffset, offset);
            // Expectations let the remaining frames run, so the worst errors printed below cover
            // the whole case even when a limit is exceeded.
            EXPECT_LT(degrees, 2.0) << c.scene << " cam" << c.camera << " frame " << frame;
            EXPECT_LT(offset, 20.0) << c.scene << " cam" << c.camera << " frame " << frame;
        }
        std::cout << "ground plane, " << c.scene << " cam" << c.camera << ", worst of " << c.frames.size()
                  << " frames: " << worstDegrees << " degrees, " << worstOffset << " mm" << std::endl;
    }
}

} // namespace
