#include "mroPlugin.h"
#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"

#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString Type = QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker");

std::unique_ptr<vyrAbstractProcessFrameToFrameTracker> newTracker()
{
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE)))
        return nullptr;
    return vyrTest::createProcess<vyrAbstractProcessFrameToFrameTracker>(Type);
}

// Links on 3-D and 2-D distance, shape ratio and area; a window of 5 frames.
const char* const ParameterText = "Weight3DDist: 1\nWeightCOIA: 0\nWeight3DArea: 0\nWeightColorHist: 0\n"
                                  "WeightHOG: 0\nWeightColCov: 0\nWeightDominantCol: 0\nWeight2DDist: 1\n"
                                  "Weight2DShapeRatio: 0.5\nWeight2DArea: 0.5\nWeight2DDirect: 0\n"
                                  "dist3DThrld: 1500\nnbHistBins: 8\nf2fThrld: 0.5\ntimeWd: 5\nuseMask: 0\n"
                                  "min3DWidth: 100\nmax3DWidth: 1500\nmin3DHeight: 200\nmax3DHeight: 2500\n"
                                  "min3DDepth: 50\nmax3DDepth: 1200\nmin2DArea: 100\ncolCovThrld: 0.05\n"
                                  "pyramidLevel: 2\ndisplayDebug: 0\n";

std::string writeParameters()
{
    const std::string folder = ::testing::TempDir();
    std::ofstream(folder + "/paramTracking.txt") << ParameterText;
    return folder;
}

// A person seen at image column `x` and depth `z` (mm): nearer people are
// drawn larger, and the 3-D position follows the image position.
vyrDataPhysicalObject person(int x, float z)
{
    const int height = int(400000 / z);
    const int width = height / 3;
    vyrDataPhysicalObject o;
    o.setType("PERSON");
    o.setBoundingBox2D(cv::Rect(x, 60, width, height));
    const cv::Point3f centre((x - 320) * z / 500.0f, 0, z);
    Information3D info;
    info.setWidth(500);
    info.setHeight(1700);
    info.setDepth(300);
    info.setCentroidPosition(centre);
    o.setInformation3D(info);
    o.setPosition(centre);
    return o;
}

CSynchronizer stamp(unsigned int frame)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addMSecs(100 * qint64(frame)));
    s.setFrameNumber(frame);
    return s;
}

struct Frame
{
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
    std::vector<unsigned int> ids;
    // Per node, the ids of its fathers as linking left them.
    std::vector<std::vector<int>> fathers;
};

// Runs the tracker over scripted frames of detections.
std::vector<Frame> track(vyrAbstractProcessFrameToFrameTracker& tracker, const std::vector<PhysicalObjs>& frames)
{
    vyrDataImage image;
    image.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 80, 120)));
    std::vector<Frame> out;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        tracker.setSynchronizer(stamp(unsigned(f)));
        Frame frame;
        tracker.apply(image, frames[f], frame.nodes);
        for (const auto& node : frame.nodes) {
            frame.fathers.emplace_back();
            for (const auto& link : node->getFatherLinks())
                frame.fathers.back().push_back(link->getFather()->id);
        }
        std::list<QSharedPointer<vyrDataActor>> actors;
        tracker.applyLTT(frame.nodes, actors);
        for (const auto& a : actors)
            frame.ids.push_back(a->getIdent());
        out.push_back(frame);
    }
    return out;
}

std::vector<std::vector<unsigned int>> idTrace(const std::vector<Frame>& frames)
{
    std::vector<std::vector<unsigned int>> ids;
    for (const Frame& f : frames)
        ids.push_back(f.ids);
    return ids;
}

class TrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tracker = newTracker();
        ASSERT_TRUE(tracker);
        tracker->setParameterFile("/paramTracking.txt", writeParameters() + "/");
        ASSERT_EQ(tracker->configurationError(), "");
    }
    std::unique_ptr<vyrAbstractProcessFrameToFrameTracker> tracker;
};

TEST(FrameToFrameTracker, ApplyBeforeAParameterFileGivesNoNodeAndSaysWhy)
{
    auto tracker = newTracker();
    ASSERT_TRUE(tracker);
    const vyrTest::LogCapture log = vyrTest::LogCapture::warnings();
    // A file that cannot be read leaves the tracker unconfigured, and says so
    // to the program, naming the file.
    tracker->setParameterFile("/no-such-file.txt", ::testing::TempDir());
    EXPECT_EQ(tracker->configurationError(),
              "the tracker parameter file " + ::testing::TempDir() + "/no-such-file.txt was refused");
    vyrDataImage image;
    image.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(0)));
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes{QSharedPointer<vyrDataLinkedPhysicalObject>::create()};
    tracker->apply(image, {person(100, 3000)}, nodes);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(log.texts(17).join("\n").contains("parameter file")) << log.texts().join("\n").toStdString();
}

TEST_F(TrackerTest, GoldenIdentifierTraces)
{
    struct Case
    {
        const char* name;
        std::vector<PhysicalObjs> frames;
        std::vector<std::vector<unsigned int>> ids;
    };
    std::vector<Case> cases;
    {
        // Two people crossing in the image, one behind the other.
        Case c{"crossing", {}, {}};
        for (int f = 0; f < 12; ++f) {
            c.frames.push_back({person(100 + 30 * f, 2500), person(430 - 30 * f, 4500)});
            c.ids.push_back({1, 2});
        }
        cases.push_back(c);
    }
    {
        // Hidden for two frames, fewer than the window of five.
        Case c{"hidden and back", {}, {}};
        for (int f = 0; f < 9; ++f) {
            const bool hidden = f == 4 || f == 5;
            c.frames.push_back(hidden ? PhysicalObjs{} : PhysicalObjs{person(100 + 8 * f, 3000)});
            c.ids.push_back(hidden ? std::vector<unsigned int>{} : std::vector<unsigned int>{1});
        }
        cases.push_back(c);
    }
    {
        // The first frame is empty; a later person still starts at 1, and a
        // second one appearing gets 2.
        Case c{"late start", {{}, {person(100, 3000)}, {person(105, 3000)}, {person(110, 3000), person(400, 3000)}},
               {{}, {1}, {1}, {1, 2}}};
        cases.push_back(c);
    }
    {
        // Two detections could continue one person: the nearer one does,
        // wherever it stands in the list.
        Case c{"two candidates",
               {{person(100, 3000)}, {person(104, 3000)}, {person(150, 3000), person(108, 3000)}},
               {{1}, {1}, {2, 1}}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        auto fresh = newTracker();
        fresh->setParameterFile("/paramTracking.txt", writeParameters() + "/");
        EXPECT_EQ(idTrace(track(*fresh, c.frames)), c.ids) << c.name;
    }
}

// Away longer than the window (5 frames, 0.5 s here), a person found again
// where they left keeps their identifier while the tracker remembers them
// (8 s); somebody far from where anyone left, or found after that, is new.
TEST_F(TrackerTest, APersonAwayLongerThanTheWindowComesBackWhereTheyLeftOrAsANewPerson)
{
    struct Case
    {
        const char* name;
        int away;          // frames without anybody, 0.1 s each
        vyrDataPhysicalObject back;
        unsigned int id;
    };
    const Case cases[] = {{"where they left, after 0.8 s", 8, person(108, 3000), 1},
                          {"2 m further, after 0.8 s", 8, person(108, 5000), 2},
                          {"where they left, after 9 s", 90, person(108, 3000), 2}};
    for (const Case& c : cases) {
        auto fresh = newTracker();
        fresh->setParameterFile("/paramTracking.txt", writeParameters() + "/");
        std::vector<PhysicalObjs> frames{{person(100, 3000)}, {person(104, 3000)}};
        for (int f = 0; f < c.away; ++f)
            frames.push_back({});
        frames.push_back({c.back});
        EXPECT_EQ(track(*fresh, frames).back().ids, std::vector<unsigned int>{c.id}) << c.name;
    }
}

TEST_F(TrackerTest, ContinuedNodesAreNotLinkedAgainByLookBack)
{
    std::vector<PhysicalObjs> frames;
    for (int f = 0; f < 6; ++f)
        frames.push_back({person(100 + 5 * f, 3000)});
    const auto out = track(*tracker, frames);
    for (std::size_t f = 1; f < out.size(); ++f) {
        ASSERT_EQ(out[f].nodes.size(), 1u);
        EXPECT_EQ(out[f].fathers.front(), std::vector<int>{out[f - 1].nodes.front()->id}) << "frame " << f;
    }
}

TEST_F(TrackerTest, CallersObjectsAreNotChangedAndActorsCarryTheTrack)
{
    // The box runs over the right border: the tracker clamps its own copy.
    PhysicalObjs objects{person(600, 3000)};
    const cv::Rect before = objects.front().getBoundingBox2D();
    vyrDataImage image;
    image.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 80, 120)));
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
    tracker->setSynchronizer(stamp(0));
    tracker->apply(image, objects, nodes);
    EXPECT_EQ(objects.front().getBoundingBox2D(), before);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_LE(nodes.front()->physicalObject->getBoundingBox2D().br().x, 640);

    std::vector<PhysicalObjs> frames;
    for (int f = 0; f < 4; ++f)
        frames.push_back({person(100 + 10 * f, 3000)});
    auto fresh = newTracker();
    fresh->setParameterFile("/paramTracking.txt", writeParameters() + "/");
    vyrDataImage img;
    img.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 80, 120)));
    std::list<QSharedPointer<vyrDataActor>> actors;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        fresh->setSynchronizer(stamp(unsigned(f)));
        std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> n;
        fresh->apply(img, frames[f], n);
        fresh->applyLTT(n, actors);
    }
    ASSERT_EQ(actors.size(), 1u);
    const auto& a = *actors.front();
    EXPECT_EQ(a.getTrajectory().size(), 4u);
    EXPECT_EQ(a.getLinkedPhysicalObjectList().size(), 4u);
    EXPECT_GT(a.getReliability(), 0.5);
    // 10 image columns at 3 m are 60 mm, every 100 ms.
    EXPECT_NEAR(a.getSpeed(), 0.6, 1e-3);
}

// The monitoring programs' tracker settings on a 30 frames-a-second camera:
// a person the detection misses for a while (hidden behind someone, or not
// found for a few frames) keeps their identifier when they are found again
// near where they were lost, up to about a second; after a longer absence
// they come back as a new person.
// Missed for a few frames or for seconds (hidden behind somebody), a person
// found again on their way keeps their identifier; after longer than the
// tracker remembers them (8 s) they are new.
TEST(SampleTrackerSettings, APersonMissedForSecondsKeepsTheirIdentifier)
{
    struct Case
    {
        const char* name;
        int missed;  // frames without the person, 0.1 s each
        unsigned id; // their identifier once found again
    };
    const Case cases[] = {{"half a second", 5, 1}, {"about three seconds", 28, 1}, {"six seconds", 60, 1},
                          {"nine seconds", 90, 2}};
    for (const Case& c : cases) {
        auto tracker = newTracker();
        ASSERT_TRUE(tracker);
        tracker->setParameterFile("/paramTracking.txt", VYR_SAMPLE_CONFIG "/f2fTracking/");
        ASSERT_EQ(tracker->configurationError(), "");
        // Moving slowly at 3 m (6 mm a frame), on while missed.
        std::vector<PhysicalObjs> frames;
        for (int f = 0; f < 10 + c.missed + 5; ++f) {
            const bool missed = f >= 10 && f < 10 + c.missed;
            frames.push_back(missed ? PhysicalObjs{} : PhysicalObjs{person(100 + f, 3000)});
        }
        const auto out = track(*tracker, frames);
        for (std::size_t f = 10 + std::size_t(c.missed); f < out.size(); ++f)
            EXPECT_EQ(out[f].ids, std::vector<unsigned int>{c.id}) << c.name << ", frame " << f;
    }
}

} // namespace
