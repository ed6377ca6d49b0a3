// Head and shoulders per object on rendered frames. The foreground is what
// differs from the same room rendered without the object, segmented as the
// detector does. The head-shoulder machine is a ball around the descriptor
// of a reference person's head (another person, elsewhere in the room), or
// one that refuses everything; the head classifier answers 0.5 everywhere.

#include "AdultSkeletonModel.h"
#include "DepthSegmentation.h"
#include "FixtureModels.h"
#include "HeadSearch.h"
#include "HeadShoulderDetection.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* kRoom = R"({
  "name": "head-shoulder", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 5, "seed": 11,
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ %3 ],
  "furniture": %2,
  "people": %1 })";

// Mounted high and looking down, as in the other detection tests.
const char* kHighCamera = R"({ "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] })";

struct Case
{
    const char* name;
    const char* furniture; // in both renderings
    const char* object;    // furniture only in the frame
    const char* people;
    int frame;
    const char* camera = kHighCamera;
};

std::string furnitureOf(const Case& c, bool withObject)
{
    std::string items = c.furniture;
    if (withObject && *c.object)
        items += std::string(items.empty() ? "" : ", ") + c.object;
    return "[" + items + "]";
}

// The frame, the largest object of what differs from the empty room, and
// its label map.
struct Analysed
{
    SceneFixture::Rendered frame;
    CalibrationParameter cal;
    TOMatrix<int> labels;
    DepthObj obj;
};

void analyse(const Case& c, Analysed& out)
{
    const QString room = QString(kRoom).arg("%1", QString::fromStdString(furnitureOf(c, true)), c.camera);
    const QString empty = QString(kRoom).arg("%1", QString::fromStdString(furnitureOf(c, false)), c.camera);
    const QByteArray roomText = room.toUtf8(), emptyText = empty.toUtf8();
    SceneFixture scene(roomText.constData(), c.people);
    SceneFixture background(emptyText.constData(), "[]");
    out.frame = scene.render(c.frame);
    out.cal = scene.calibration();
    const TOMatrix<int> before = background.render(c.frame).depth;
    const TOMatrix<int>& depth = out.frame.depth;
    TOMatrix<int> fg;
    fg.init(depth.width, depth.height, 2);
    for (int y = 0; y < depth.height; ++y)
        for (int x = 0; x < depth.width; ++x) {
            const int z = depth.get(x, y), b = before.get(x, y);
            if (z > 0 && (b == 0 || b - z > 150))
                fg.set(x, y, 1);
        }
    std::list<DepthObj> objs;
    segmentation::segmentDepthImg(depth, fg, out.labels, objs, 300);
    segmentation::eliminateSmallRegion(500, objs);
    ASSERT_FALSE(objs.empty());
    segmentation::computeWorldBBox(out.cal, objs);
    segmentation::constructBorder(objs);
    const DepthObj* largest = &objs.front();
    for (DepthObj& o : objs) {
        segmentation::update3dPosCentroid(out.cal, o);
        if (o.count > largest->count)
            largest = &o;
    }
    out.obj = *largest;
}

double distanceToHead(const Pos& p, const PersonTruth& t) { return std::hypot(p.x - t.headU, p.y - t.headV); }

// Descriptor of the head candidate nearest to the true head of a person of
// 1.70 m standing at (3.6, 3.2), turned away from the camera's axis.
cv::Mat referenceHead()
{
    const Case reference{"reference", "", "",
                         R"([{ "id": 1, "height": 1.70, "enter": 0.0, "start": [3.6, 3.2], "heading": 250,
                               "actions": [ { "do": "wait", "duration": 3 } ] }])",
                         30};
    Analysed a;
    analyse(reference, a);
    std::list<Pos> seeds;
    headShoulderDetection::getInitialSeeds(a.cal, a.frame.depth, a.labels, a.obj, seeds);
    const int z = int(a.obj.pos3D.z);
    headSearch::getHeadCenterPatternSearch(seeds, int(150 * a.cal.fy / float(z)), int(60 * a.cal.fy / float(z)),
                                           a.frame.depth, a.obj.curObjId, a.labels, 0.35f, a.obj);
    const HeadCenter* nearest = nullptr;
    for (const HeadCenter& h : a.obj.headCenters)
        if (!nearest || distanceToHead(h.pos, a.frame.truth.at(0)) < distanceToHead(nearest->pos, a.frame.truth.at(0)))
            nearest = &h;
    cv::Mat row(1, HeadShoulder::descriptorSize, CV_32F, cv::Scalar(0));
    if (!nearest || distanceToHead(nearest->pos, a.frame.truth.at(0)) > 8 ||
        !HeadShoulder::extractFeatures(a.frame.depth, a.labels, a.obj, *nearest, row))
        ADD_FAILURE() << "no head candidate on the reference person";
    return row;
}

// On these scenes the descriptors of head candidates lie within 36 of the
// reference's, those of shoulders and box corners 44 or more.
cv::Ptr<cv::ml::SVM> headSvm()
{
    return ballSvm(referenceHead(), 40, ::testing::TempDir() + "head_shoulder_ball.yml");
}

// How the object is analysed.
enum Mode {
    Accepting, // the ball machine, depth-and-colour strategy
    Refusing,  // a machine refusing every candidate: re-scoring decides
    Contour,   // the ball machine, contour strategy
};
const Mode kModes[] = {Accepting, Refusing, Contour};
const char* const kModeNames[] = {"accepting", "refusing", "contour"};

struct Models
{
    cv::Ptr<cv::ml::SVM> ball = headSvm();
    cv::Ptr<cv::ml::SVM> refusing = constantSvm(false);
    std::shared_ptr<HeadClassifier> classifier = halfClassifier();
    HeadFeatureModels good, noise;
    skeleton::SkeletonModel model = adultSkeletonModel();
    CIntImg colour;

    void update(Mode mode, Analysed& a)
    {
        ASSERT_TRUE(ball);
        const cv::ml::SVM& svm = mode == Refusing ? *refusing : *ball;
        testing::internal::CaptureStdout(); // the contour strategy's working
        headShoulderDetection::updateObjAppearanceProperty(a.cal, svm, good, noise, classifier, model, a.frame.depth,
                                                           a.labels, colour, mode == Contour, a.obj);
        testing::internal::GetCapturedStdout();
    }
};

double distance(const Geometry::Pos3D& p, const Vec3& q)
{
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
}

} // namespace

TEST(SceneHeadShoulder, PeopleAreFoundWithTheirHead)
{
    const Case cases[] = {
        {"standing", "", "",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [3.0, 2.6], "heading": 225,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         30},
        {"standing far, turned", "", "",
         R"([{ "id": 1, "height": 1.62, "enter": 0.0, "start": [4.2, 3.9], "heading": 160,
              "actions": [ { "do": "wait", "duration": 3 } ] }])",
         30},
        {"sitting", R"({ "name": "chair", "type": "chair", "centre": [2.4, 3.0], "yaw": 225, "colour": [90, 60, 40] })",
         "",
         R"([{ "id": 1, "height": 1.75, "enter": 0.0, "start": [2.1, 2.7], "heading": 225,
              "actions": [ { "do": "sit", "chair": "chair", "duration": 1.2 }, { "do": "wait", "duration": 3 } ] }])",
         90},
    };
    Models models;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed rendered;
        analyse(c, rendered);
        ASSERT_EQ(rendered.frame.truth.size(), 1u);
        const PersonTruth& t = rendered.frame.truth[0];
        const double headRadius = rendered.cal.fy * 115.0 / t.headCamera.z; // pixels
        for (Mode mode : kModes) {
            SCOPED_TRACE(kModeNames[mode]);
            Analysed a = rendered;
            models.update(mode, a);
            const DepthObj& obj = a.obj;
            ASSERT_FALSE(obj.headCenters.empty());
            EXPECT_LE(distanceToHead(obj.headCenter.pos, t), headRadius)
                << obj.headCenter.pos.x << "," << obj.headCenter.pos.y << " head at " << t.headU << "," << t.headV;
            // The head's 3-D point is the depth measured at its pixel.
            EXPECT_NEAR(obj.headCenter.pos3D.z, t.headCamera.z, 150);
            EXPECT_EQ(obj.appearanceScore, obj.headCenter.score);
            switch (mode) {
            case Accepting:
                EXPECT_TRUE(obj.isPerson);
                EXPECT_EQ(obj.headCenter.score, 1.0f);
                break;
            case Refusing:
                // 0.5 from the classifier, raised by a head on the body's axis.
                EXPECT_FALSE(obj.isPerson);
                EXPECT_GT(obj.headCenter.score, 0.59f);
                EXPECT_LE(obj.headCenter.score, 0.6f);
                break;
            case Contour:
                // The machine's 0.7 and most of the height and distance bonuses.
                EXPECT_FALSE(obj.isPerson);
                EXPECT_GT(obj.headCenter.score, 0.8f);
                break;
            }
            if (mode == Contour)
                continue;
            // The skeleton starts from the chosen head: its neck point lies
            // near the true neck.
            EXPECT_EQ(obj.skeleton.head.col, obj.headCenter.pos.x);
            EXPECT_EQ(obj.skeleton.head.line, obj.headCenter.pos.y);
            EXPECT_LT(distance(obj.skeleton.bodyPlanePoint.pos3d, t.skeleton[PersonTruth::Neck].camera), 150);
        }
    }
}

TEST(SceneHeadShoulder, BoxesAreNoPeople)
{
    // A camera at 1.5 m looking across the room sees a 2.75 m cupboard whole.
    const char* levelCamera = R"({ "name": "cam0", "position": [0.25, 0.25, 1.5], "lookAt": [3.0, 3.0, 1.4] })";
    const Case cases[] = {
        {"cabinet", "", R"({ "name": "cabinet", "type": "box", "centre": [3.0, 2.8], "size": [0.6, 0.5, 1.3], "yaw": 40 })",
         "[]", 10},
        {"tall cupboard", "",
         R"({ "name": "cupboard", "type": "box", "centre": [3.4, 3.6], "size": [0.6, 0.6, 2.75], "yaw": 40 })", "[]",
         10, levelCamera},
    };
    Models models;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed rendered;
        analyse(c, rendered);
        const bool tall = rendered.obj.worldBbox.yBottom - rendered.obj.worldBbox.yTop > 2500;
        EXPECT_EQ(tall, c.camera != kHighCamera) << rendered.obj.worldBbox.yTop << " " << rendered.obj.worldBbox.yBottom;
        for (Mode mode : kModes) {
            SCOPED_TRACE(kModeNames[mode]);
            Analysed a = rendered;
            models.update(mode, a);
            const DepthObj& obj = a.obj;
            EXPECT_FALSE(obj.isPerson);
            if (tall) {
                EXPECT_EQ(obj.appearanceScore, 0.1f);
                EXPECT_TRUE(obj.headCenters.empty());
            } else {
                // A corner that passes for a head scores below a person's
                // head in every strategy (0.6 re-scored, 0.8 by contour).
                EXPECT_LT(obj.appearanceScore, 0.55f);
            }
        }
    }
}
