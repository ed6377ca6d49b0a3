// The depth people plug-in: registration, the parameter file and its faults,
// the conversions of the bridge, the ground-plane correction, and frames run
// through the process loaded from the plug-in.

#include "CHarbor2VyrInterface.h"
#include "TestModelFolder.h"
#include "GroundPlaneCorrection.h"

#include "ConsoleOutput.h"
#include "ProcessPlugins.h"
#include "mroAbstractProcessFactory.h"
#include "mroPlugin.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace Harbor2Vyr;

namespace {

const QString Type = QStringLiteral("depthProcessSegmentation");

// One folder of loadable models for the whole test program.
const std::string& modelDir()
{
    static const std::string dir = [] {
        const std::string d = ::testing::TempDir() + "/models/";
        std::string error;
        if (!writeTestModelFolder(d, error)) {
            ADD_FAILURE() << error;
        }
        return d;
    }();
    return dir;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a parameter file into the model folder from its text.
std::string writeParams(const std::string& name, const std::string& text)
{
    std::ofstream(modelDir() + name, std::ios::binary) << text;
    return name;
}

const std::string kHead = "svmFile: headShoulderSvm.yml.gz\nheadModels: headModels.txt\n"
                          "headShoulderModel: headShoulderModel.txt\n";

std::unique_ptr<vyrAbstractProcessDepthSegmentation> newProcess()
{
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE)))
        return nullptr;
    return vyrTest::createProcess<vyrAbstractProcessDepthSegmentation>(Type);
}

TEST(DepthPeoplePlugin, RegistersItsProcessType)
{
    mroPlugin* plugin = vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), QStringLiteral("depthProcessSegmentationPlugin"));
    EXPECT_EQ(plugin->types(), QStringList{Type});
    EXPECT_TRUE(plugin->description().isEmpty());
    EXPECT_TRUE(plugin->tags().isEmpty());
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type),
              QStringLiteral("vyrAbstractProcessDepthSegmentation"));
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->identifier(), Type);
    EXPECT_EQ(process->description(), Type);
}

TEST(DepthPeopleParameters, TheFileAndItsOptionalTail)
{
    struct Case
    {
        const char* what;
        std::string tail; // after the head labels
        bool ok;
        int threshold;
        bool removeEdge;
        bool range;
    } cases[] = {
        {"raised threshold, final line break", "areaThreshold: 1000\ncameraParam: cameraParams.txt\n", true, 50000,
         false, false},
        {"kept threshold, no line break", "areaThreshold: 80000\ncameraParam: cameraParams.txt", true, 80000, false,
         false},
        // White space after the last value is not a further label.
        {"trailing white space", "areaThreshold: 60000\ncameraParam: cameraParams.txt    \n\t \n", true, 60000,
         false, false},
        {"tail stopped after the background", "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\n",
         true, 50000, false, false},
        {"edge removal true", "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\nremoveObjEdge: true\n",
         true, 50000, true, false},
        {"edge removal yes", "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\nremoveObjEdge: yes",
         true, 50000, true, false},
        {"edge removal 0", "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\nremoveObjEdge: 0\n",
         true, 50000, true, false},
        {"range model",
         "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\nremoveObjEdge: false\n"
         "backgroundSubAlgo: range \n",
         true, 50000, false, true},
        {"other model name",
         "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: none\nremoveObjEdge: false\n"
         "backgroundSubAlgo: Range\n",
         true, 50000, false, false},
        {"a word that is no label", "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackground: none\n", false, 0,
         false, false},
        {"labels out of order", "cameraParam: cameraParams.txt\nareaThreshold: 1\n", false, 0, false, false},
        {"threshold not a number", "areaThreshold: big\ncameraParam: cameraParams.txt\n", false, 0, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = writeParams("params_case.txt", kHead + c.tail);
        CHarbor2VyrInterface bridge;
        std::string error;
        const bool ok = bridge.setParameterFile(name, modelDir(), error);
        EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
        EXPECT_EQ(bridge.isConfigured(), c.ok) << c.what;
        if (!ok) {
            EXPECT_NE(error.find("params_case.txt"), std::string::npos) << c.what << ": " << error;
            continue;
        }
        EXPECT_EQ(bridge.getAreaThreshold(), c.threshold) << c.what;
        EXPECT_EQ(bridge.getDetector().getRemoveObjEdge(), c.removeEdge) << c.what;
        EXPECT_EQ(bridge.getDetector().isRangeBackground(), c.range) << c.what;
        EXPECT_FALSE(bridge.getDetector().isBgLoaded()) << c.what;
        EXPECT_FLOAT_EQ(bridge.getDetector().getCalibrationParams().fx, 525.0f) << c.what;
        EXPECT_TRUE(bridge.getDetector().getSvm()) << c.what;
        EXPECT_TRUE(bridge.getDetector().getHeadClassifier()) << c.what;
    }
}

TEST(DepthPeopleParameters, FaultyFilesAreReportedByNameAndRefused)
{
    // A background file joined with a separator of its own.
    {
        TOMatrix<int> room;
        room.init(64, 48, 3000);
        std::ofstream out(modelDir() + "room.txt");
        out << "width: 64 height: 48\n timestamp: 0\n";
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x)
                out << 3000 << ' ';
            out << '\n';
        }
    }
    {
        CHarbor2VyrInterface bridge;
        std::string error;
        EXPECT_TRUE(bridge.setParameterFile(
            writeParams("params_bg.txt", kHead + "areaThreshold: 1\ncameraParam: cameraParams.txt\nbackgroundFile: "
                                                 "room.txt\nremoveObjEdge: false\n"),
            modelDir(), error))
            << error;
        EXPECT_TRUE(bridge.getDetector().isBgLoaded());
    }
    // Copies of the good folder with one file broken each.
    const std::string broken = modelDir() + "broken/";
    struct Case
    {
        const char* file;
        const char* content; // nullptr: the file is missing
    } cases[] = {
        {"paramsNew.txt", nullptr},
        {"headShoulderSvm.yml.gz", nullptr},
        {"headShoulderSvm.yml.gz", "not a model"},
        {"headModels.txt", "GoodModel nOuterCoverage mu: x"},
        {"headShoulderModel.txt", "headModelFileName:"},
        {"headClassifier.txt", nullptr},
        {"headProbability.dat", "short"},
        {"headTemplate.txt", "inner: size: 1 col: 0 line: 0 outer: size: 0 shoulder: size: 0"},
        {"skeletonModel.txt", nullptr},
        {"cameraParams.txt", "fx: 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(writeTestModelFolder(broken, error)) << error;
        std::remove((broken + c.file).c_str());
        if (c.content)
            std::ofstream(broken + c.file) << c.content;
        CHarbor2VyrInterface bridge;
        EXPECT_FALSE(bridge.setParameterFile("paramsNew.txt", broken, error)) << c.file;
        EXPECT_FALSE(bridge.isConfigured());
        EXPECT_NE(error.find(c.file), std::string::npos) << c.file << ": " << error;
    }
}

// The sample configuration of the monitoring programs carries the committed
// models, and loads them wherever the folder is copied to (as "cp -r" copies
// it: links stay links).
TEST(DepthPeopleParameters, SampleConfigurationLoadsTheCommittedModels)
{
    const std::string sample = VYR_SOURCE_DIR "/programs/monitoring/config-example/depthSegmentation/";
    const std::string models = VYR_SOURCE_DIR "/plugins/depth-people/models/";
    for (const auto& entry : std::filesystem::directory_iterator(sample)) {
        const std::string name = entry.path().filename().string();
        if (name != "paramsNew.txt" && std::filesystem::exists(models + name)) {
            EXPECT_EQ(readFile(sample + name), readFile(models + name)) << name << " differs from the committed model";
        }
    }
    // Deep enough that no path relative to the source tree leads back to it.
    const std::string copy = ::testing::TempDir() + "/copy/of/the/sample/";
    std::filesystem::remove_all(::testing::TempDir() + "/copy");
    std::filesystem::create_directories(copy);
    std::filesystem::copy(sample, copy,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    CHarbor2VyrInterface bridge;
    std::string error;
    EXPECT_TRUE(bridge.setParameterFile("paramsNew.txt", copy, error)) << error;
    EXPECT_FLOAT_EQ(bridge.getDetector().getCalibrationParams().fx, 525.0f);
}

TEST(DepthPeopleBridge, ImageConversions)
{
    cv::Mat bgr(2, 3, CV_8UC3, cv::Scalar(10, 20, 30));
    bgr.at<cv::Vec3b>(1, 2) = cv::Vec3b(1, 2, 3);
    CIntImg img;
    convertRgb(bgr, img);
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    Pix p;
    img.getPix(2, 1, p);
    EXPECT_EQ(p, Pix(3, 2, 1));
    img.getPix(0, 0, p);
    EXPECT_EQ(p, Pix(30, 20, 10));

    cv::Mat depth(2, 3, CV_16UC1, cv::Scalar(0));
    depth.at<std::uint16_t>(1, 2) = 65535;
    depth.at<std::uint16_t>(0, 1) = 1234;
    TOMatrix<int> m;
    convertDepth(depth, m);
    ASSERT_EQ(m.width, 3);
    EXPECT_EQ(m.get(2, 1), 65535);
    EXPECT_EQ(m.get(1, 0), 1234);
    cv::Mat back;
    convertTOM2Mat(m, back);
    EXPECT_EQ(back.type(), CV_16UC1);
    EXPECT_EQ(cv::norm(back, depth, cv::NORM_INF), 0.0);
}

// An object covering columns 100 to 149 and rows 50 to 249 at 2000 mm, its
// world box `w` wide and `h` high.
DepthObj objectOf(int id, int w, int h)
{
    DepthObj o;
    o.objId = id;
    o.curObjId = 101;
    o.bbox = {100, 50, 149, 249};
    o.worldBbox = {-w / 2, -h / 2, w - w / 2, h - h / 2};
    for (int y = 50; y <= 249; ++y)
        for (int x = 100; x <= 149; ++x)
            o.pixels.emplace_back(x, y, 2000 + (x == 120 && y == 100 ? 300 : 0));
    o.pos3D = Geometry::Pos3D(10, -20, 2000);
    return o;
}

TEST(DepthPeopleBridge, ObjectsBecomePeopleUnlessTooSmall)
{
    DepthFrame frame;
    frame.depthImg.init(640, 480, 2000);
    CDetectDepthObjs detector;
    std::list<DepthObj> objs = {objectOf(1, 200, 240), objectOf(2, 250, 1700), objectOf(3, 300, 1700)};
    objs.back().headCenters.push_back(HeadCenter());
    objs.back().skeleton.head.col = 120;
    objs.back().skeleton.head.pos3d = Geometry::Pos3D(55, -700, 1900);
    objs.back().skeleton.sideView = true;
    // The head is reported from the point placed on the whole head; the body
    // plane keeps the skeleton's head.
    objs.back().reportedHead = objs.back().skeleton.head;
    objs.back().reportedHead.col = 121;
    PhysicalObjs people;
    people.emplace_back(); // the list is emptied first
    createVyrObj(frame, detector, kMinAreaThreshold, objs, people);
    // 200 x 240 mm is 48000 mm^2: below every threshold.
    ASSERT_EQ(people.size(), 2u);
    const vyrDataPhysicalObject& p = people.front();
    EXPECT_EQ(p.getId(), 2);
    EXPECT_EQ(p.getType(), "PERSON");
    EXPECT_EQ(p.getBoundingBox2D(), cv::Rect(100, 50, 49, 199));
    const BoundingBox3D box = p.getBoundingBox3D();
    EXPECT_FLOAT_EQ(box.x1, -125);
    EXPECT_FLOAT_EQ(box.y2, 850);
    EXPECT_FLOAT_EQ(box.z1, 2000 + 300 / 9); // the deepest pixel's 3 x 3 mean
    EXPECT_FLOAT_EQ(box.z2, 2000);
    EXPECT_EQ(p.getPosition(), cv::Point3f(10, 850, 2000));
    EXPECT_EQ(p.getCentroidPosition(), cv::Point3f(10, -20, 2000));
    std::list<cv::Point> pixels;
    p.getPixels(pixels);
    EXPECT_EQ(pixels.size(), 50u * 200u);
    // Without head candidates: the default skeleton, after an object with one too.
    EXPECT_EQ(p.getSkeleton().head.pos2d, cv::Point(-1, -1));
    EXPECT_EQ(people.back().getSkeleton().head.pos2d.x, 121);
    // The head joint is the head's centre, a head radius behind the surface seen.
    const cv::Point3f head = people.back().getSkeleton().head.pos3d;
    const double seen = std::sqrt(55.0 * 55 + 700.0 * 700 + 1900.0 * 1900);
    EXPECT_NEAR(std::sqrt(double(head.dot(head))), seen + kHeadRadius, 0.5);
    EXPECT_NEAR(head.x / head.z, 55.0 / 1900, 1e-6);
    EXPECT_NEAR(head.y / head.z, -700.0 / 1900, 1e-6);
    EXPECT_EQ(headCentreBehind(cv::Point3f(0, 0, 0)), cv::Point3f(0, 0, 0));
    EXPECT_EQ(people.back().getSkeleton().bodyPlane[0], 1.0);
    EXPECT_EQ(people.back().getSkeleton().bodyPlane[3], -55.0);
    const Information3D info = p.getInformation3D();
    EXPECT_FLOAT_EQ(info.getHeight(), 1700);
    EXPECT_FLOAT_EQ(info.getWidth(), 250);
    EXPECT_FLOAT_EQ(info.getDepth(), 300 / 9);
    EXPECT_EQ(info.getPosition(), cv::Point3f(0, 0, 0));
    Information3D ground;
    setGroundPosition(*std::next(objs.begin()), ground); // the object's ground point, as an Information3D's
    EXPECT_EQ(ground.getPosition(), p.getPosition());

    people.clear();
    createVyrObj(frame, detector, 1000000, objs, people);
    EXPECT_TRUE(people.empty());
}

TEST(DepthPeopleBridge, HighestAndLowestPointsOnTheLabelRows)
{
    // Through the detector's own label image: a tall block walks into a room.
    CHarbor2VyrInterface bridge;
    std::string error;
    ASSERT_TRUE(bridge.setParameterFile("paramsNew.txt", modelDir(), error)) << error;
    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    cv::Mat room(480, 640, CV_16UC1, cv::Scalar(3500));
    cv::Mat block = room.clone();
    block(cv::Rect(280, 60, 120, 401)).setTo(2500);
    PhysicalObjs people;
    CSynchronizer stamp;
    CHarbor2VyrInterface& fresh = bridge;
    for (int i = 0; i < 10; ++i) {
        fresh.apply(Frame(colour, room, stamp), people);
        EXPECT_TRUE(people.empty());
    }
    fresh.apply(Frame(colour, block, stamp), people);
    ASSERT_EQ(people.size(), 1u);
    const vyrDataPhysicalObject& p = people.front();
    const cv::Rect box = p.getBoundingBox2D();
    EXPECT_EQ(p.getHighestPosition().z, 2500.0f);
    EXPECT_EQ(p.getLowestPosition().z, 2500.0f);
    // Integer back-projection with fx = fy = 525, cx = 320, cy = 240.
    EXPECT_EQ(p.getHighestPosition().y, float(((box.y - 240) * 2500) / 525));
    EXPECT_LT(p.getHighestPosition().y, p.getLowestPosition().y);
}

TEST(DepthPeopleProcess, GroundPlaneCorrection)
{
    vyrAbstractDataCalibrationWithDepth calibration;
    vyrDataPhysicalObject object;
    object.setCentroidPosition(cv::Point3f(100, 200, 3000));
    object.setHighestPosition(cv::Point3f(0, 1000, 2000));
    Information3D info;
    info.setHighestPosition(cv::Point3f(0, 1000, 2000));
    info.setHeight(123);
    object.setInformation3D(info);
    // The floor y = 1000 (camera y down): a point on it has height 0.
    const std::vector<double> floor = {0, 1, 0, -1000};
    // The centroid dropped onto the floor, then moved away from the camera
    // (whose foot is x = z = 0) along (100, 3000) by the visible surface's
    // offset.
    const double r = std::hypot(100.0, 3000.0), k = (r + kVisibleSurfaceOffset) / r;
    const cv::Point3f body(float(100 * k), 1000, float(3000 * k));
    auto expectAt = [](const cv::Point3f& p, const cv::Point3f& expected) {
        EXPECT_NEAR(p.x, expected.x, 0.01);
        EXPECT_NEAR(p.y, expected.y, 0.01);
        EXPECT_NEAR(p.z, expected.z, 0.01);
    };
    vyrDataPhysicalObject onFloor = object;
    adjustSingleHeight(&calibration, floor, onFloor);
    expectAt(onFloor.getPosition(), body);
    EXPECT_EQ(onFloor.getInformation3D().getPosition(), onFloor.getPosition());
    EXPECT_FLOAT_EQ(onFloor.getInformation3D().getHeight(), 0);
    // The floor 1700 mm below the highest point.
    vyrDataPhysicalObject standing = object;
    adjustSingleHeight(&calibration, {0, -2, 0, 5400}, standing);
    EXPECT_FLOAT_EQ(standing.getInformation3D().getHeight(), 1700);
    expectAt(standing.getPosition(), cv::Point3f(body.x, 2700, body.z));
    vyrDataPhysicalObject moved = object;
    adjustBoundingBox3dFunc(&calibration, floor, moved);
    expectAt(moved.getPosition(), body);
    EXPECT_FLOAT_EQ(moved.getInformation3D().getHeight(), 123);
    // Without a plane the position is the centroid, as the bridge leaves it
    // to the correction.
    vyrDataPhysicalObject noPlane = object;
    adjustSingleHeight(&calibration, {}, noPlane);
    EXPECT_EQ(noPlane.getPosition(), cv::Point3f(100, 200, 3000));
    adjustBoundingBox3dFunc(&calibration, {}, noPlane);
    EXPECT_EQ(noPlane.getPosition(), cv::Point3f(100, 200, 3000));
}

// The position of a person is the body's, not that of the surface the camera
// sees. The body: an upright elliptic cylinder 340 mm wide and 240 mm deep
// (its depth along the horizontal view), 1700 mm tall, standing on the floor,
// its points those that the 640 x 480 camera's pixel rays hit first. Seen
// level and from above, near and far, ahead and to the side, the position
// lands on the body's axis, where the centroid of the seen points lies about
// 90 mm in front of it.
TEST(DepthPeopleProcess, PositionIsOnTheBodysAxis)
{
    struct Case
    {
        const char* name;
        double cameraHeight, tilt; // mm above the floor; degrees down
        double x, forward;         // the body's axis on the floor, mm from the camera's foot
    };
    const Case cases[] = {
        {"level, ahead, near", 1000, 0, 0, 2500},
        {"level, ahead, far", 1000, 0, 0, 5000},
        {"from above, ahead", 2200, 30, 0, 3000},
        {"from above, to the side", 2500, 20, 1400, 3000},
        {"level, to the side, far", 1200, 5, -1800, 4500},
    };
    const double halfWidth = 170, halfDepth = 120, tall = 1700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double a = c.tilt * M_PI / 180;
        // Room point (x right, forward, height up) to camera millimetres, and
        // a camera direction to a room direction.
        auto camera = [&](double x, double forward, double up) {
            const double y = c.cameraHeight - up;
            return cv::Point3f(float(x), float(y * std::cos(a) - forward * std::sin(a)),
                               float(y * std::sin(a) + forward * std::cos(a)));
        };
        auto room = [&](double dx, double dy, double dz) {
            return cv::Point3d(dx, -dz * std::sin(a) - dy * std::cos(a), -dy * std::sin(a) + dz * std::cos(a));
        };
        // The body's axes on the floor: its depth along the view from the camera.
        const cv::Point2d centre(c.x, c.forward), along = centre * (1.0 / std::hypot(c.x, c.forward)),
                                                  across(along.y, -along.x);
        auto inside = [&](double x, double forward) {
            const cv::Point2d q = cv::Point2d(x, forward) - centre;
            const double w = q.dot(across) / halfWidth, d = q.dot(along) / halfDepth;
            return w * w + d * d <= 1;
        };
        PointList<cv::Point3f> seen;
        cv::Point3d sum(0, 0, 0);
        for (int v = 0; v < 480; v += 2)
            for (int u = 0; u < 640; u += 2) {
                const cv::Point3d ray = room((u - 320) / 525.0, (v - 240) / 525.0, 1); // (x, up, forward)
                const cv::Point2d flat(ray.x, ray.z);
                // The first hit on the side: w(t)^2 + d(t)^2 = 1 along t * flat.
                const cv::Point2d s(flat.dot(across) / halfWidth, flat.dot(along) / halfDepth),
                    o(-centre.dot(across) / halfWidth, -centre.dot(along) / halfDepth);
                const double qa = s.dot(s), qb = 2 * s.dot(o), qc = o.dot(o) - 1, disc = qb * qb - 4 * qa * qc;
                double t = -1;
                if (disc >= 0)
                    t = (-qb - std::sqrt(disc)) / (2 * qa);
                double up = c.cameraHeight + t * ray.y;
                if (t > 0 && up > tall && ray.y < 0) {
                    // Over the side: the top, when the ray comes down onto it.
                    t = (tall - c.cameraHeight) / ray.y;
                    if (!inside(t * ray.x, t * ray.z))
                        continue;
                    up = tall;
                }
                if (!(t > 0) || up < 0 || up > tall)
                    continue;
                const cv::Point3f p = camera(t * ray.x, t * ray.z, up);
                seen.push_back(p);
                sum += cv::Point3d(p.x, p.y, p.z);
            }
        ASSERT_GT(seen.size(), 1000u);
        const cv::Point3d centroid = sum * (1.0 / double(seen.size()));
        const cv::Point3f floorPoint = camera(0, 0, 0), upward = camera(0, 0, 1000) - floorPoint;
        const double n = std::sqrt(upward.dot(upward));
        const std::vector<double> plane = {upward.x / n, upward.y / n, upward.z / n, -upward.dot(floorPoint) / n};

        vyrAbstractDataCalibrationWithDepth calibration;
        vyrDataPhysicalObject object;
        object.setCentroidPosition(cv::Point3f(float(centroid.x), float(centroid.y), float(centroid.z)));
        object.setVoxels(seen);
        adjustSingleHeight(&calibration, plane, object);
        const cv::Point3f p = object.getPosition();
        EXPECT_NEAR(heightAbovePlane(plane, p), 0, 1);
        // The camera's point p in room coordinates: x, and forward along the floor.
        const cv::Point3d q = room(p.x, p.y, p.z);
        const double forward = q.z, x = q.x;
        EXPECT_LT(std::hypot(x - c.x, forward - c.forward), 25)
            << "at (" << x << ", " << forward << "), the axis at (" << c.x << ", " << c.forward << ")";
        // The 3-D information and box go with it; the centroid stays the
        // seen points', and the height is the body's.
        const Information3D info = object.getInformation3D();
        EXPECT_EQ(info.getPosition(), p);
        EXPECT_EQ(object.getCentroidPosition(), cv::Point3f(float(centroid.x), float(centroid.y), float(centroid.z)));
        EXPECT_FLOAT_EQ(object.getBoundingBox3D().x1, p.x);
        EXPECT_NEAR(info.getHeight(), tall, 30);
    }
}

// A person's measures on the floor from its 3-D points: a slab 400 mm wide
// (across the view), 200 mm deep and 1700 mm tall standing on the floor,
// seen by a level camera and by one looking 30 degrees down, with one stray
// point far above it.
TEST(DepthPeopleProcess, MeasuresOnTheGroundPlane)
{
    for (double tilt : {0.0, 30.0}) {
        SCOPED_TRACE(tilt);
        const double a = tilt * M_PI / 180;
        // Room point (x right, z forward, height up) in camera millimetres.
        auto camera = [a](double x, double forward, double up) {
            const double y = 1000 - up; // the camera 1 m above the floor, y down
            return cv::Point3f(float(x), float(y * std::cos(a) - forward * std::sin(a)),
                               float(y * std::sin(a) + forward * std::cos(a)));
        };
        PointList<cv::Point3f> points;
        for (int x = -200; x <= 200; x += 20)
            for (int f = 3000; f <= 3200; f += 50)
                for (int h = 0; h <= 1700; h += 25)
                    points.push_back(camera(x, f, h));
        points.push_back(camera(0, 3100, 2600));
        const cv::Point3f floorPoint = camera(0, 0, 0), up = camera(0, 0, 1000) - floorPoint;
        const double n = std::sqrt(up.dot(up));
        const std::vector<double> plane = {up.x / n, up.y / n, up.z / n, -up.dot(floorPoint) / n};
        EXPECT_NEAR(heightAbovePlane(plane, camera(5, 3000, 1234)), 1234, 1);
        BodyMeasure body;
        ASSERT_TRUE(measureOnPlane(plane, points, body));
        EXPECT_NEAR(body.height, 1700, 1);
        EXPECT_NEAR(heightAbovePlane(plane, body.highest), 1700, 1);
        EXPECT_NEAR(body.depth, 200, 25);
        EXPECT_FALSE(measureOnPlane({}, points, body));
        EXPECT_FALSE(measureOnPlane(plane, {}, body));
        // Hair read at a few points only, up to 100 mm above the rest: the
        // top of the head, not a stray point, however many points the body
        // has below it.
        PointList<cv::Point3f> withHair = points;
        for (int k = 0; k < 4; ++k)
            withHair.push_back(camera(10 * k, 3100, 1770 + 10 * k));
        ASSERT_TRUE(measureOnPlane(plane, withHair, body));
        EXPECT_NEAR(body.height, 1800, 1);
        // A body measures the same after a larger body and before a smaller
        // one as on a thread of its own, whose buffers are fresh.
        // The smaller body: lower, narrower and shallower.
        PointList<cv::Point3f> smaller;
        for (int x = -100; x <= 100; x += 20)
            for (int f = 3000; f <= 3100; f += 50)
                for (int h = 0; h <= 1200; h += 25)
                    smaller.push_back(camera(x, f, h));
        BodyMeasure fresh, afterOthers;
        for (const PointList<cv::Point3f>* voxels : {&points, &smaller}) {
            bool measured = false;
            std::thread([&] { measured = measureOnPlane(plane, *voxels, fresh); }).join();
            ASSERT_TRUE(measured);
            ASSERT_TRUE(measureOnPlane(plane, *voxels, afterOthers));
            EXPECT_EQ(afterOthers.highest, fresh.highest);
            EXPECT_EQ(afterOthers.height, fresh.height);
            EXPECT_EQ(afterOthers.depth, fresh.depth);
        }

        // Through the correction: the box stands on the floor at the position.
        // The width is the one the object came with (its image box at its
        // mean depth), not the body's thickness seen in profile.
        vyrAbstractDataCalibrationWithDepth calibration;
        vyrDataPhysicalObject object;
        object.setCentroidPosition(camera(0, 3100, 850));
        object.setVoxels(points);
        Information3D given;
        given.setWidth(430);
        object.setInformation3D(given);
        adjustSingleHeight(&calibration, plane, object);
        const Information3D info = object.getInformation3D();
        EXPECT_NEAR(info.getHeight(), 1700, 1);
        EXPECT_FLOAT_EQ(info.getWidth(), 430);
        const cv::Point3f p = object.getPosition();
        EXPECT_NEAR(heightAbovePlane(plane, p), 0, 1);
        const BoundingBox3D box = object.getBoundingBox3D();
        EXPECT_FLOAT_EQ(box.x1, p.x);
        EXPECT_FLOAT_EQ(box.z2 - box.z1, info.getHeight());
        EXPECT_FLOAT_EQ(box.x2 - box.x1, info.getWidth());
        EXPECT_FLOAT_EQ(box.y2 - box.y1, info.getDepth());
    }
}

// Frames through the process loaded from the plug-in: nothing without a
// parameter file, nothing during warm-up, a person-sized block afterwards,
// never a 200 x 240 mm box, and heights over the ground plane.
TEST(DepthPeopleProcess, FramesThroughThePlugin)
{
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    cv::Mat room(480, 640, CV_16UC1, cv::Scalar(3500));
    vyrDataImage colourImage, depthImage;
    colourImage.setImage(colour);
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0)));
    auto run = [&](const cv::Mat& depth) {
        depthImage.setImage(depth);
        process->setSynchronizer(stamp);
        process->setColorImg(colourImage);
        process->setDepthImg(depthImage);
        PhysicalObjs people;
        people.emplace_back();
        process->getPhysicalObjs(people);
        return people;
    };
    // Unconfigured (a refused file): no objects, ever, and the program is told
    // which file was refused.
    process->setParameterFile("absent.txt", modelDir());
    EXPECT_EQ(process->configurationError().find("the people detection's parameter file " + modelDir() +
                                                 "absent.txt was refused: "),
              0u)
        << process->configurationError();
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(run(room).empty());

    process = newProcess();
    process->setParameterFile("paramsNew.txt", modelDir());
    EXPECT_EQ(process->configurationError(), "");
    vyrAbstractDataCalibrationWithDepth calibration;
    cv::Mat k = (cv::Mat_<double>(3, 3) << 500, 0, 320, 0, 500, 240, 0, 0, 1);
    calibration.setIntrinsicMatrix(k);
    process->setCalibrationWithDepth(&calibration);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(run(room).empty()) << "warm-up frame " << i + 1;

    // A 200 x 240 mm box at 2000 mm (50 x 60 pixels) and a 500 x 1700 mm block at 2500 mm.
    cv::Mat scene = room.clone();
    scene(cv::Rect(100, 300, 50, 60)).setTo(2000);
    scene(cv::Rect(300, 70, 100, 340)).setTo(2500);
    for (int i = 0; i < 5; ++i) {
        PhysicalObjs people = run(scene);
        ASSERT_EQ(people.size(), 1u) << "frame " << i;
        EXPECT_EQ(people.front().getType(), "PERSON");
        EXPECT_NEAR(people.front().getBoundingBox2D().x, 300, 3);
        EXPECT_NEAR(people.front().getCentroidPosition().z, 2500, 5);
        // Without a ground plane the height is the world box's.
        EXPECT_NEAR(people.front().getInformation3D().getHeight(), 1700, 40);
    }
    // The floor 1000 mm below the camera (camera y down).
    stamp.setFrameNumber(99);
    PhysicalObjs people = run(scene);
    ASSERT_EQ(people.size(), 1u);
    const float top = people.front().getHighestPosition().y;
    // computeEquationPlan needs a scene context; the correction itself is
    // checked above, here only that a frame without a plane keeps the box height.
    EXPECT_NEAR(people.front().getInformation3D().getHeight(), 1700, 40);
    EXPECT_LT(top, 0);

    cv::Mat background;
    process->getBackgroundDepthMap(background);
    ASSERT_EQ(background.size(), cv::Size(640, 480));
    EXPECT_NEAR(background.at<std::uint16_t>(5, 5), 3500, 5);
}

// A depth frame of another size than the camera's is skipped with a line
// naming it; the frames after it are read as usual.
TEST(DepthPeopleProcess, FramesOfAnotherSizeAreSkippedWithALineNamingThem)
{
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile("paramsNew.txt", modelDir());
    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    cv::Mat room(480, 640, CV_16UC1, cv::Scalar(3500));
    vyrDataImage colourImage, depthImage;
    colourImage.setImage(colour);
    CSynchronizer stamp;
    auto run = [&](const cv::Mat& depth, unsigned int frame) {
        stamp.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0, 0, int(frame))));
        stamp.setFrameNumber(frame);
        depthImage.setImage(depth);
        process->setSynchronizer(stamp);
        process->setColorImg(colourImage);
        process->setDepthImg(depthImage);
        PhysicalObjs people;
        process->getPhysicalObjs(people);
        return people;
    };
    for (unsigned int i = 1; i <= 10; ++i)
        EXPECT_TRUE(run(room, i).empty());
    PhysicalObjs people;
    const auto out = vyrTest::ConsoleOutput::of(
        [&] { people = run(cv::Mat(2, 3, CV_16UC1, cv::Scalar(2500)), 11); });
    EXPECT_TRUE(people.empty());
    EXPECT_NE(out.err.find("depthProcessSegmentation: frame 11 (2014-03-12 10:00:00.011) skipped: depth frame of "
                           "3 x 2 does not match the background model's 640 x 480\n"),
              std::string::npos)
        << out.err;
    cv::Mat scene = room.clone();
    scene(cv::Rect(300, 70, 100, 340)).setTo(2500);
    EXPECT_EQ(run(scene, 12).size(), 1u);
}

} // namespace
