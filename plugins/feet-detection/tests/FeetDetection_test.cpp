#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "SceneWriter.h"

#include "ProcessPlugins.h"
#include "mroPlugin.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessFeetDetection.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"

#include "ConsoleOutput.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

const QString Type = QStringLiteral("PointCloudProcessFeetDetection");

std::unique_ptr<vyrAbstractProcessFeetDetection> newDetection()
{
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE)))
        return nullptr;
    return vyrTest::createProcess<vyrAbstractProcessFeetDetection>(Type);
}

CSynchronizer stamp(int frame, int msPerFrame = 100)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(11, 0)).addMSecs(qint64(msPerFrame) * frame));
    s.setFrameNumber(unsigned(frame));
    return s;
}

QSharedPointer<const vyrDataActor> actor(unsigned int id, std::list<cv::Point3f> voxels,
                                         std::list<cv::Point> pixels = {})
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(id);
    a->setVoxels(voxels);
    a->setPixels(pixels);
    return a;
}

// A camera 2.5 m above the floor tilted down by 40 degrees: the floor's up
// direction in camera coordinates, and the camera point of a floor position
// (across, ahead) at a height above the floor, all in millimetres.
struct TiltedFloor
{
    cv::Vec3d up, ahead, across = cv::Vec3d(1, 0, 0);
    double height = 2500.0;

    TiltedFloor()
    {
        const double t = 40.0 * CV_PI / 180.0;
        up = cv::Vec3d(0, -std::cos(t), -std::sin(t));
        ahead = cv::Vec3d(0, -std::sin(t), std::cos(t));
    }
    cv::Vec3d at(double x, double y, double h) const { return across * x + ahead * y + up * (h - height); }
    std::vector<double> plane(double scale = 1.0) const
    {
        return {up[0] * scale, up[1] * scale, up[2] * scale, height * scale};
    }
};

// The near half (seen from the camera) of a vertical leg of radius 50 mm
// standing with its ankle at (x, y), from the floor up to the knee.
void addLeg(const TiltedFloor& floor, double x, double y, std::list<cv::Point3f>& points)
{
    const cv::Vec3d axis = floor.at(x, y, 0);
    cv::Vec3d toCamera = -axis;
    toCamera -= floor.up * toCamera.dot(floor.up);
    toCamera = cv::normalize(toCamera);
    const cv::Vec3d side = floor.up.cross(toCamera);
    for (double h = 0; h <= 520; h += 8)
        for (double a = -80; a <= 80; a += 10) {
            const double r = a * CV_PI / 180.0;
            const cv::Vec3d p = floor.at(x, y, h) + 50.0 * (std::cos(r) * toCamera + std::sin(r) * side);
            points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
        }
}

double distance(const cv::Point3f& a, const cv::Vec3d& b)
{
    return cv::norm(cv::Vec3d(a.x, a.y, a.z) - b);
}

TEST(FeetDetectionPlugin, RegistersItsProcessType)
{
    mroPlugin* plugin = vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->name(), QStringLiteral("PointCloudProcessFeetDetectionPlugin"));
    EXPECT_EQ(plugin->types(), QStringList{Type});
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessFeetDetection"));
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    EXPECT_EQ(detection->identifier(), Type);
}

// Two legs 300 mm apart: the feet are found at their ankles, whatever the
// scale and sign of the plane, and each leg's points go to its own foot.
TEST(FeetDetection, FeetOfTwoLegsOverATiltedFloor)
{
    const TiltedFloor floor;
    std::list<cv::Point3f> points;
    addLeg(floor, -150, 3000, points);
    addLeg(floor, 150, 3000, points);
    const cv::Vec3d ankles[2] = {floor.at(-150, 3000, 70), floor.at(150, 3000, 70)};

    for (double scale : {1.0, -0.001, 42.0}) {
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->init();
        detection->setSynchronizer(stamp(0));
        detection->setActorList({actor(5, points)});
        detection->computeFeetPositions(floor.plane(scale));
        const auto feet = detection->getFeetPositions();
        ASSERT_EQ(feet.size(), 1u);
        ASSERT_EQ(feet.count(5), 1u);
        const auto pair = feet.at(5);
        // Whichever foot comes first, each lies on one ankle.
        const bool firstIsLeft = distance(pair.first, ankles[0]) < distance(pair.first, ankles[1]);
        EXPECT_LT(distance(pair.first, ankles[firstIsLeft ? 0 : 1]), 10.0) << scale;
        EXPECT_LT(distance(pair.second, ankles[firstIsLeft ? 1 : 0]), 10.0) << scale;

        const auto legs = detection->getLegsPoints();
        ASSERT_EQ(legs.count(5), 1u);
        for (const auto* leg : {legs.at(5).first, legs.at(5).second}) {
            ASSERT_NE(leg, nullptr);
            EXPECT_GT(leg->size(), 500u);
        }
        for (const cv::Point3f& p : *legs.at(5).first)
            ASSERT_LT(distance(p, ankles[firstIsLeft ? 0 : 1]) , 700.0);
    }
}

// Over frames: a foot keeps its place in the pair, a planted foot does not
// move, a hidden leg keeps its last foot, the speed is that of the feet's
// middle, from the stamps or from the rate given.
TEST(FeetDetection, FeetFollowedOverFrames)
{
    const TiltedFloor floor;
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    detection->init();

    std::pair<cv::Point3f, cv::Point3f> first;
    for (int frame = 0; frame < 4; ++frame) {
        std::list<cv::Point3f> points;
        addLeg(floor, -150, 3000, points);                 // planted
        addLeg(floor, 150, 2700 + 100 * frame, points);    // moving ahead by 100 mm a frame
        detection->setSynchronizer(stamp(frame, 100));
        detection->setActorList({actor(2, points)});
        detection->computeFeetPositions(floor.plane());
        const auto feet = detection->getFeetPositions().at(2);
        if (frame == 0) {
            first = feet;
            continue;
        }
        const bool leftFirst = distance(first.first, floor.at(-150, 3000, 70)) < 20.0;
        const cv::Point3f planted = leftFirst ? feet.first : feet.second;
        const cv::Point3f moving = leftFirst ? feet.second : feet.first;
        EXPECT_LT(distance(planted, floor.at(-150, 3000, 70)), 10.0) << frame;
        EXPECT_LT(distance(moving, floor.at(150, 2700 + 100 * frame, 70)), 10.0) << frame;
        // The middle moves 50 mm in 100 ms.
        EXPECT_NEAR(detection->getSpeed().at(2), 500.0, 30.0) << frame;
    }
    detection->computeSpeeds(30.0f);
    EXPECT_NEAR(detection->getSpeed().at(2), 1500.0, 90.0);

    // The moving leg hidden: its foot stays where it was last seen.
    const auto before = detection->getFeetPositions().at(2);
    std::list<cv::Point3f> oneLeg;
    addLeg(floor, -150, 3000, oneLeg);
    detection->setSynchronizer(stamp(4, 100));
    detection->setActorList({actor(2, oneLeg)});
    detection->computeFeetPositions(floor.plane());
    const auto after = detection->getFeetPositions().at(2);
    EXPECT_LT(cv::norm(after.first - before.first), 10.0);
    EXPECT_LT(cv::norm(after.second - before.second), 10.0);
}

// A leg missing from the points (hidden, or left out by the segmentation)
// between frames where both are seen: the points are one leg's, not two
// halves of a pair of feet, so the missing leg keeps its foot and the feet
// stay apart; the leg seen is the one whose foot was nearer.
TEST(FeetDetection, LegMissingFromThePointsKeepsItsFoot)
{
    const TiltedFloor floor;
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    detection->init();
    for (int frame = 0; frame < 3; ++frame) {
        std::list<cv::Point3f> points;
        addLeg(floor, 0, 3000, points);
        addLeg(floor, 0, 3300, points);
        detection->setSynchronizer(stamp(frame, 100));
        detection->setActorList({actor(4, points)});
        detection->computeFeetPositions(floor.plane());
    }
    // The front leg alone, 135 mm back: nearer its own foot than the other.
    std::list<cv::Point3f> oneLeg;
    addLeg(floor, 0, 3165, oneLeg);
    detection->setSynchronizer(stamp(3, 100));
    detection->setActorList({actor(4, oneLeg)});
    detection->computeFeetPositions(floor.plane());
    const auto feet = detection->getFeetPositions().at(4);
    const cv::Vec3d back = floor.at(0, 3000, 70), front = floor.at(0, 3165, 70);
    const bool firstIsBack = distance(feet.first, back) < distance(feet.second, back);
    EXPECT_LT(distance(firstIsBack ? feet.first : feet.second, back), 10.0);
    EXPECT_LT(distance(firstIsBack ? feet.second : feet.first, front), 15.0);
}

// A planted foot gets going from rest: at 30 frames a second, a foot that
// stood still cannot be 150 mm away one frame later (its leg's points were
// drawn towards the other leg, as when the swinging leg passes in front of a
// half-hidden planted one), but a foot lifting off at a real pace is
// followed frame by frame, also when a short move comes between longer ones
// (smoothed back like a planted foot's, it would fall behind and its next
// move look like a jump). A foot back within stillDistance of where it was
// two frames before stands still, though it wavered between.
TEST(FeetDetection, PlantedFootGetsGoingFromRest)
{
    const TiltedFloor floor;
    const int msPerFrame = 33;
    struct Case
    {
        const char* name;
        std::vector<double> moves; // of the back leg from frame 3 on, mm along the walk
        std::vector<double> seen;  // where its foot must be, mm along the walk (a
                                   // planted foot's small moves are smoothed)
    };
    // Lifting off at 30 m/s² for 0.1 s, then on at 3 m/s.
    const Case cases[] = {
        {"a one-frame jump of the points", {150, 0, 0}, {0, 0, 0}},
        {"points drawn away over two frames", {250, 300, 0}, {0, 0, 0}},
        {"wavering, then drawn away", {50, 5, 155, 5}, {50, 5, 5, 5}},
        {"lifting off", {16, 67, 150, 250, 350}, {16, 67, 150, 250, 350}},
        // A short move between longer ones: on its way, not smoothed back.
        {"lifting off unevenly", {47, 100, 130, 215, 300}, {47, 100, 130, 215, 300}},
    };
    for (const Case& c : cases) {
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->init();
        for (std::size_t frame = 0; frame < 3 + c.moves.size(); ++frame) {
            const double back = 2700 + (frame < 3 ? 0.0 : c.moves[frame - 3]);
            std::list<cv::Point3f> points;
            addLeg(floor, -80, back, points);
            addLeg(floor, 80, 3250, points); // planted ahead
            detection->setSynchronizer(stamp(int(frame), msPerFrame));
            detection->setActorList({actor(3, points)});
            detection->computeFeetPositions(floor.plane());
            if (frame < 3)
                continue;
            const auto feet = detection->getFeetPositions().at(3);
            const cv::Vec3d ahead = floor.at(80, 3250, 70);
            const bool firstAhead = distance(feet.first, ahead) < distance(feet.second, ahead);
            const cv::Point3f foot = firstAhead ? feet.second : feet.first;
            EXPECT_LT(distance(firstAhead ? feet.first : feet.second, ahead), 10.0) << c.name << " frame " << frame;
            EXPECT_LT(distance(foot, floor.at(-80, 2700 + c.seen[frame - 3], 70)), 25.0) << c.name << " frame " << frame;
        }
    }
}

// A leg hidden for two frames (the planted one, behind the other) is found
// again. Points right beside the other foot, far from where the hidden foot
// stood, are the other leg's, split in two for want of the hidden leg's own
// (the swinging leg's lifted foot and shank reaching across): the hidden foot
// stays where it stood. Found again where it stood, or moved but clear of the
// other foot, it is taken.
TEST(FeetDetection, HiddenLegFoundAgainBesideTheOtherFoot)
{
    const TiltedFloor floor;
    const int msPerFrame = 33;
    const cv::Vec2d planted(-60, 3200);
    // The other leg lifts off at frame 3 and swings on along the walk.
    const double swing[] = {2850, 2850, 2850, 2866, 2917, 3000};
    const struct
    {
        const char* name;
        cv::Vec2d found; // where points of a second leg come back at frame 5
        cv::Vec2d foot;  // where the hidden leg's foot must then be
    } cases[] = {
        {"the other leg's points split in two", {-10, 3070}, planted},
        {"where it stood", planted, planted},
        {"moved, clear of the other foot", {-60, 3050}, {-60, 3050}},
    };
    for (const auto& c : cases) {
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->init();
        for (int frame = 0; frame < 6; ++frame) {
            std::list<cv::Point3f> points;
            addLeg(floor, 80, swing[frame], points);
            if (frame < 3)
                addLeg(floor, planted[0], planted[1], points);
            else if (frame == 5)
                addLeg(floor, c.found[0], c.found[1], points);
            detection->setSynchronizer(stamp(frame, msPerFrame));
            detection->setActorList({actor(2, points)});
            detection->computeFeetPositions(floor.plane());
        }
        const auto feet = detection->getFeetPositions().at(2);
        const cv::Vec3d other = floor.at(80, swing[5], 70);
        const bool firstIsOther = distance(feet.first, other) < distance(feet.second, other);
        EXPECT_LT(distance(firstIsOther ? feet.first : feet.second, other), 15.0) << c.name;
        EXPECT_LT(distance(firstIsOther ? feet.second : feet.first, floor.at(c.foot[0], c.foot[1], 70)), 15.0)
            << c.name;
    }
}

// A camera's view of the points: those that fall within a 640 x 480 image
// (focal length 570 pixels), each with its pixel, as the people detection
// hands them over.
QSharedPointer<const vyrDataActor> seenActor(unsigned int id, const std::list<cv::Point3f>& points)
{
    std::list<cv::Point3f> voxels;
    std::list<cv::Point> pixels;
    for (const cv::Point3f& p : points) {
        const int u = int(std::lround(570.0 * p.x / p.z + 319.5));
        const int v = int(std::lround(570.0 * p.y / p.z + 239.5));
        if (p.z <= 0 || u < 0 || u >= 640 || v < 0 || v >= 480)
            continue;
        voxels.push_back(p);
        pixels.emplace_back(u, v);
    }
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(id);
    a->setVoxels(voxels);
    a->setPixels(pixels);
    return a;
}

// A leg whose lower part lies beyond the image's lower edge (the camera, 2.5 m
// up and tilted down by 40 degrees, sees the floor from 1.29 m ahead on) is
// not seen: no foot is followed down from the part in view; the leg keeps its
// last foot, and without one its foot is not a number, where a leg missing
// from the points takes the other foot. (At this
// range the legs' 50 mm radius against the finder's surface offset puts the
// feet up to 15 mm from the ankles; a leg's foot followed down from its part
// in view would be 350 mm from the one it keeps.)
TEST(FeetDetection, LegRunningOffTheImagesLowerEdge)
{
    const TiltedFloor floor;
    const int msPerFrame = 100;
    struct Leg
    {
        double x, y; // mm across and ahead of the camera's foot; y 0: left out
    };
    struct Case
    {
        const char* name;
        std::vector<std::pair<Leg, Leg> > frames;
        cv::Vec2d feet[2]; // in the last frame, in either order
        bool unknown;      // the second foot not known: not a number
    };
    // In view, then beyond the edge for longer than maxMissing frames.
    std::vector<std::pair<Leg, Leg> > longCut(1, {{-150, 1500}, {150, 1700}});
    longCut.insert(longCut.end(), 17, {{-150, 1150}, {150, 1700}});
    const Case cases[] = {
        {"both legs in view", {{{-150, 1500}, {150, 1700}}}, {{-150, 1500}, {150, 1700}}, false},
        {"a leg stepping back beyond the edge keeps its last foot",
         {{{-150, 1500}, {150, 1700}}, {{-150, 1500}, {150, 1700}}, {{-150, 1150}, {150, 1700}}},
         {{-150, 1500}, {150, 1700}},
         false},
        {"a new track with a leg beyond the edge", {{{-150, 1150}, {150, 1700}}}, {{150, 1700}, {}}, true},
        {"a leg beyond the edge for longer than it is remembered", longCut, {{150, 1700}, {}}, true},
        // Its foot is where the leg was; the leg, moving on beyond the edge,
        // comes into view nearer the other foot than the one it keeps.
        {"a leg moving on beyond the edge, then in view",
         {{{-450, 1400}, {100, 1650}},
          {{-450, 1150}, {100, 1650}},
          {{-250, 1200}, {100, 1650}},
          {{-50, 1250}, {100, 1650}},
          {{0, 1350}, {100, 1650}}},
         {{0, 1350}, {100, 1650}},
         false},
        {"a new track with a leg missing from the points", {{{-150, 0}, {150, 1700}}},
         {{150, 1700}, {150, 1700}},
         false},
        {"a leg missing from the points keeps its last foot",
         {{{-150, 1500}, {150, 1700}}, {{-150, 1500}, {150, 1700}}, {{-150, 0}, {150, 1700}}},
         {{-150, 1500}, {150, 1700}},
         false},
    };
    for (const Case& c : cases) {
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->init();
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            std::list<cv::Point3f> points;
            for (const Leg& leg : {c.frames[frame].first, c.frames[frame].second})
                if (leg.y > 0)
                    addLeg(floor, leg.x, leg.y, points);
            detection->setSynchronizer(stamp(int(frame), msPerFrame));
            detection->setActorList({seenActor(6, points)});
            detection->computeFeetPositions(floor.plane());
        }
        const auto feet = detection->getFeetPositions();
        ASSERT_EQ(feet.count(6), 1u) << c.name;
        const cv::Vec3d a = floor.at(c.feet[0][0], c.feet[0][1], 70), b = floor.at(c.feet[1][0], c.feet[1][1], 70);
        const cv::Point3f first = feet.at(6).first, second = feet.at(6).second;
        if (c.unknown) {
            const bool firstKnown = std::isfinite(first.x);
            EXPECT_NE(firstKnown, std::isfinite(second.x)) << c.name;
            EXPECT_LT(distance(firstKnown ? first : second, a), 25.0) << c.name;
            continue;
        }
        const bool straight = distance(first, a) + distance(second, b) <= distance(first, b) + distance(second, a);
        EXPECT_LT(distance(straight ? first : second, a), 25.0) << c.name;
        EXPECT_LT(distance(straight ? second : first, b), 25.0) << c.name;
    }
}

TEST(FeetDetection, NoPlaneOrNoPointsGiveNoFeet)
{
    const TiltedFloor floor;
    std::list<cv::Point3f> legs;
    addLeg(floor, -150, 3000, legs);
    addLeg(floor, 150, 3000, legs);
    struct Case
    {
        const char* name;
        std::list<cv::Point3f> points;
        std::vector<double> plane;
        bool otherHasFeet; // actor 9, with two legs, in the same frame
    };
    const Case cases[] = {{"no plane", legs, {}, false},
                          {"degenerate plane", legs, {0, 0, 0, 5}, false},
                          {"no points", {}, floor.plane(), true},
                          {"points far above the floor", {cv::Point3f(0, -2000, 3000)}, floor.plane(), true}};
    for (const Case& c : cases) {
        auto detection = newDetection();
        ASSERT_NE(detection, nullptr);
        detection->init();
        detection->setSynchronizer(stamp(0));
        detection->setActorList({actor(1, c.points), actor(9, legs)});
        detection->computeFeetPositions(c.plane);
        EXPECT_EQ(detection->getFeetPositions().count(1), 0u) << c.name;
        EXPECT_EQ(detection->getLegsPoints().count(1), 0u) << c.name;
        EXPECT_EQ(detection->getSpeed().count(1), 0u) << c.name;
        EXPECT_EQ(detection->getFeetPositions().count(9), c.otherHasFeet ? 1u : 0u) << c.name;
    }
}

TEST(FeetDetection, ParameterFileLinesAreCheckedByKey)
{
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    QTemporaryDir dir;
    const std::string path = dir.filePath("params.txt").toStdString();
    std::ofstream(path) << "ankleHeight 120\nsmoothing 0\nminLegPoints 1e9\n";
    const auto out = vyrTest::ConsoleOutput::of([&] { detection->setParameterFile(path); });
    EXPECT_NE(out.out.find("parameter smoothing: 0 OUT OF RANGE 0.01:1, 0.35 kept"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("parameter minLegPoints: 1e9 OUT OF RANGE 1:100000, 20 kept"), std::string::npos);

    // The ankle height taken from the file places the feet 120 mm above the floor.
    const TiltedFloor floor;
    std::list<cv::Point3f> points;
    addLeg(floor, -150, 3000, points);
    addLeg(floor, 150, 3000, points);
    detection->setSynchronizer(stamp(0));
    detection->setActorList({actor(1, points)});
    detection->computeFeetPositions(floor.plane());
    const cv::Point3f foot = detection->getFeetPositions().at(1).first;
    EXPECT_NEAR(floor.up.dot(cv::Vec3d(foot.x, foot.y, foot.z)) + floor.height, 120.0, 1.0);
}

// How near the detected feet lie to the true ankles of planted feet.
struct PlantedFeet
{
    std::vector<double> errors; // mm, one per planted foot in view and frame
    int hiddenPlanted = 0;      // planted feet out of the image or hidden
    int personFrames = 0;       // frames of a person in view
    int detectedFrames = 0;     // of those, frames with feet

    double within(double mm) const
    {
        return double(std::count_if(errors.begin(), errors.end(), [mm](double e) { return e <= mm; })) /
               double(errors.size());
    }
    double quantile(double q) const
    {
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))];
    }
};

// True when at least 20 of the pixels within 12 pixels of the ankle's image
// belong to the person.
bool inView(const cv::Mat& owner, const std::vector<PersonTruth>& truth, const PersonTruth& person,
            const cv::Vec3d& ankle, const SceneDescription::Camera& camera)
{
    std::size_t index = 0;
    while (index < truth.size() && truth[index].id != person.id)
        ++index;
    if (ankle[2] <= 0)
        return false;
    const int u = int(std::lround(camera.fx * ankle[0] / ankle[2] + camera.cx));
    const int v = int(std::lround(camera.fy * ankle[1] / ankle[2] + camera.cy));
    int count = 0;
    for (int r = std::max(0, v - 12); r <= std::min(owner.rows - 1, v + 12); ++r)
        for (int c = std::max(0, u - 12); c <= std::min(owner.cols - 1, u + 12); ++c)
            count += owner.at<uint8_t>(r, c) == index + 1;
    return count >= 20;
}

// Renders a scene with the sensor's noise and runs the feet detection on
// every frame; calls frameDone(image, truth, feet) after each frame. Each
// person's 3-D points are the depth pixels the generator attributes to the
// person, back-projected as the people detection does, handed over with
// their pixels; the ground plane is
// the one the programs compute from the scene context. The person's points
// are the pixels whose depth measures the body (flying pixels at the
// silhouette's edge belong to no surface and a segmentation does not keep
// them).
template <typename FrameDone>
void detectFeetThroughScene(const SceneDescription& scene, int cameraIndex, FrameDone frameDone)
{
    SceneGenerator generator(scene);
    SceneRenderer& renderer = generator.renderer(cameraIndex);
    const SceneDescription::Camera& camera = renderer.camera();

    QTemporaryDir dir;
    const QString contextPath = dir.filePath("vyr_context.xml");
    EXPECT_TRUE(SceneWriter::writeContext(contextPath, scene, renderer));
    std::vector<double> plane;
    vyrTest::ConsoleOutput::of([&] {
        vyrDataContext context;
        EXPECT_TRUE(context.read(contextPath));
        vyrAbstractDataCalibrationWithDepth calibration;
        plane = calibration.computePlaneEquationFromContextualObjects(&context);
    });
    auto detection = newDetection();
    if (plane.size() != 4 || !detection) {
        ADD_FAILURE() << "no ground plane or no feet detection";
        return;
    }
    detection->init();

    for (int frame = 0; frame < scene.frameCount(); ++frame) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(frame, cameraIndex, image, truth);

        std::list<QSharedPointer<const vyrDataActor> > actors;
        for (std::size_t i = 0; i < truth.size(); ++i) {
            std::list<cv::Point3f> voxels;
            std::list<cv::Point> pixels;
            for (int r = 0; r < image.owner.rows; ++r)
                for (int c = 0; c < image.owner.cols; ++c) {
                    const double z = image.depth.at<uint16_t>(r, c);
                    if (image.measured.at<uint8_t>(r, c) != i + 1 || z <= 0)
                        continue;
                    voxels.emplace_back(float((c - camera.cx) * z / camera.fx), float((r - camera.cy) * z / camera.fy),
                                        float(z));
                    pixels.emplace_back(c, r);
                }
            actors.push_back(actor(unsigned(truth[i].id), voxels, pixels));
        }
        detection->setSynchronizer(stamp(frame, int(1000 / scene.fps)));
        detection->setActorList(actors);
        detection->computeFeetPositions(plane);
        frameDone(image, truth, detection->getFeetPositions(), camera);
    }
}

SceneDescription sceneOf(const QString& sceneFile)
{
    SceneDescription scene;
    QString error;
    EXPECT_TRUE(SceneDescription::fromFile(sceneFile, scene, &error)) << error.toStdString();
    return scene;
}

cv::Vec3d ankleOf(const PersonTruth& p, int k)
{
    return cv::Vec3d(p.footCamera[k].x, p.footCamera[k].y, p.footCamera[k].z);
}

// A foot is planted in a frame when its true ankle has not moved since the
// previous frame, and in view when the person's own pixels cover part of the
// image around the ankle; the detected and true feet are paired the way that
// gives the smaller sum of distances.
PlantedFeet measurePlantedFeet(const SceneDescription& scene, int cameraIndex)
{
    PlantedFeet result;
    std::map<int, Vec3> previousTruth[2];
    detectFeetThroughScene(scene, cameraIndex, [&](const SceneRenderer::Frame& image,
                                                   const std::vector<PersonTruth>& truth,
                                                   const std::map<int, std::pair<cv::Point3f, cv::Point3f> >& feet,
                                                   const SceneDescription::Camera& camera) {
        for (const PersonTruth& p : truth) {
            if (p.visiblePixels == 0)
                continue;
            ++result.personFrames;
            const auto found = feet.find(p.id);
            result.detectedFrames += found != feet.end();
            const cv::Vec3d ankle[2] = {ankleOf(p, 0), ankleOf(p, 1)};
            double e[2] = {1e9, 1e9};
            if (found != feet.end()) {
                // A foot not known (not a number) is as far as a foot not given.
                const auto error = [](const cv::Point3f& foot, const cv::Vec3d& at) {
                    const double d = distance(foot, at);
                    return std::isfinite(d) ? d : 1e9;
                };
                const cv::Point3f a = found->second.first, b = found->second.second;
                const double straight = error(a, ankle[0]) + error(b, ankle[1]);
                const double crossed = error(a, ankle[1]) + error(b, ankle[0]);
                e[0] = straight <= crossed ? error(a, ankle[0]) : error(b, ankle[0]);
                e[1] = straight <= crossed ? error(b, ankle[1]) : error(a, ankle[1]);
            }
            for (int k = 0; k < 2; ++k) {
                const auto prev = previousTruth[k].find(p.id);
                const bool planted = prev != previousTruth[k].end() && (p.footRoom[k] - prev->second).norm() < 0.001;
                previousTruth[k][p.id] = p.footRoom[k];
                if (!planted)
                    continue;
                if (inView(image.owner, truth, p, ankle[k], camera))
                    result.errors.push_back(e[k]);
                else
                    ++result.hiddenPlanted;
            }
        }
    });
    return result;
}

// On generated walks, wherever a foot is planted, a detected foot lies
// within 50 mm of it on at least 90% of the frames.
TEST(FeetDetection, PlantedFeetOfGeneratedWalks)
{
    struct Case
    {
        const char* scene;
        int camera;
    };
    const Case cases[] = {{"feet-walks", 0}, {"two-people-crossing", 0}, {"two-people-crossing", 1}};
    for (const Case& c : cases) {
        const PlantedFeet feet =
            measurePlantedFeet(sceneOf(QStringLiteral(VYR_TESTDATA_DIR "/scenes/%1.json").arg(c.scene)), c.camera);
        ASSERT_GT(feet.errors.size(), 100u) << c.scene;
        std::cout << c.scene << " cam" << c.camera << ": " << feet.errors.size() << " planted foot-frames in view ("
                  << feet.hiddenPlanted << " more out of view), "
                  << 100.0 * feet.within(50.0) << "% within 50 mm, median " << feet.quantile(0.5)
                  << " mm, 90th percentile " << feet.quantile(0.9) << " mm; feet given on " << feet.detectedFrames
                  << " of " << feet.personFrames << " frames with a person in view" << std::endl;
        EXPECT_GE(feet.within(50.0), 0.9) << c.scene << " cam" << c.camera;
    }
}

// A walk of 3.5 m along a walkway at two paces, seen from its side and from
// behind its start, 1.3 m back and 2.3 m up.
const char* const kWalkwayScene = R"({
  "name": "walkway", "start": "2014-03-12T16:00:00.000", "fps": 30, "duration": 10.5, "seed": 57,
  "room": { "size": [7.0, 5.0, 2.8] },
  "zones": [ { "name": "walkway", "points": [[1.0, 1.5], [6.0, 1.5], [6.0, 2.5], [1.0, 2.5]] },
             { "name": "door", "points": [[6.0, 3.0], [7.0, 3.0], [7.0, 5.0], [6.0, 5.0]] } ],
  "cameras": [
    { "name": "side", "position": [0.3, 4.7, 2.3], "lookAt": [3.5, 2.0, 0.5] },
    { "name": "end", "position": [0.2, 2.0, 2.3], "lookAt": [4.4, 2.0, 0.0] }
  ],
  "people": [ { "id": 1, "height": 1.70, "enter": 0.0, "start": [1.5, 2.0], "heading": 0,
    "actions": [ { "do": "walk", "to": [[5.0, 2.0]], "speed": 1.1, "step": 0.65 },
                 { "do": "turn", "towards": [1.5, 2.0], "duration": 1.2 },
                 { "do": "walk", "to": [[1.5, 2.0]], "speed": 0.6, "step": 0.45 } ] } ]
})";

// Walking, the feet the detection gives stay as far apart as the true
// ankles: a frame where the legs are both in view but the two feet come
// together while the ankles are apart would count as a step of its own.
TEST(FeetDetection, FeetStayApartThroughGeneratedStrides)
{
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(kWalkwayScene, scene, &error)) << error.toStdString();
    for (int cameraIndex : {0, 1}) {
        int frames = 0, collapsed = 0;
        std::ostringstream worst;
        detectFeetThroughScene(scene, cameraIndex, [&](const SceneRenderer::Frame& image,
                                                       const std::vector<PersonTruth>& truth,
                                                       const std::map<int, std::pair<cv::Point3f, cv::Point3f> >& feet,
                                                       const SceneDescription::Camera& camera) {
            for (const PersonTruth& p : truth) {
                const auto found = feet.find(p.id);
                if (found == feet.end() || p.action != QLatin1String("walk")
                    || !inView(image.owner, truth, p, ankleOf(p, 0), camera)
                    || !inView(image.owner, truth, p, ankleOf(p, 1), camera))
                    continue;
                ++frames;
                const double detected = cv::norm(found->second.first - found->second.second);
                const double actual = cv::norm(ankleOf(p, 0) - ankleOf(p, 1));
                if (detected < actual - 200.0) {
                    ++collapsed;
                    worst << " " << int(detected) << "/" << int(actual);
                }
            }
        });
        EXPECT_GT(frames, 150) << scene.cameras[std::size_t(cameraIndex)].name.toStdString();
        EXPECT_EQ(collapsed, 0) << scene.cameras[std::size_t(cameraIndex)].name.toStdString()
                                << ": detected/true feet distance (mm)" << worst.str();
    }
}

} // namespace

namespace {

TEST(FeetDetection, SampleParameterFileReadsClean)
{
    auto detection = newDetection();
    ASSERT_NE(detection, nullptr);
    const auto out = vyrTest::ConsoleOutput::of(
        [&] { detection->setParameterFile(VYR_SOURCE_DIR "/programs/monitoring/config-example/FeetDetection/params.txt"); });
    EXPECT_EQ(out.out, "");
}

} // namespace
