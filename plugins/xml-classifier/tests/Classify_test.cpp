// Scoring objects against the description, merging pairs, and the 3-D boxes
// that the conversion gives image boxes.

#include "ClassifierScene.h"

#include "Classify.h"
#include "Converter.h"
#include "vyrDataPhysicalObject.h"

#include "ConsoleOutput.h"
#include "LogCapture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace classifierTest;

namespace
{

using Object = QSharedPointer<vyrDataPhysicalObject>;

// The box measures exactly width by height: x1 - x2 = (100 + width) - 100 and z2 - z1 = height.
// Here z2 is the top, while Converter puts the top in z1, so scoring has to use the size of the
// difference and not its sign. The type "OLD" later shows whether scoring has renamed the object.
Object withMeasures(float width, float height)
{
    Object o(new vyrDataPhysicalObject);
    BoundingBox3D box;
    box.x1 = 100.0f + width;
    box.x2 = 100.0f;
    box.z1 = 0.0f;
    box.z2 = height;
    o->setBoundingBox3D(box);
    o->setType("OLD");
    return o;
}

// The weight is passed as text, so a case puts its exact spelling, such as 0.25, into the document
// and the fraction has to survive parsing.
std::string attributeXml(const char* name, const char* weight, const std::string& functions)
{
    return std::string("<attribute name=\"") + name + "\" weight=\"" + weight + "\">" + functions + "</attribute>";
}

// The cases expect exp(-(v - mean)^2 / (2 * sigma^2)) from this function. With mean 1700 and sigma
// 200, a height of 1500 gives exp(-40000 / 80000) = exp(-0.5), about 0.61.
std::string gaussian(int mean, int sigma)
{
    return "<function kind=\"gaussian\"><mean>" + std::to_string(mean) + "</mean><sigma>" +
           std::to_string(sigma) + "</sigma></function>";
}

// An upper bound can reject an object but adds nothing to its score. A value equal to the bound
// still passes.
std::string below(int max)
{
    return "<function kind=\"threshold\"><max>" + std::to_string(max) + "</max></function>";
}

std::string configurationXml(const char* name, const std::string& attributes)
{
    return std::string("<configuration name=\"") + name + "\">" + attributes + "</configuration>";
}

// A Classify holding a description of one object "PERSON" with the given
// configurations.
struct Loaded
{
    // A constructor cannot use the ASSERT macros, so the result of init is kept in ok and each
    // test has to check it before scoring anything.
    explicit Loaded(const std::string& configurations, bool forceMerge = false)
    {
        const QString file = dir.filePath("c.xml");
        writeFile(file, QByteArray::fromStdString("<classification><object name=\"PERSON\">" + configurations +
                                                  "</object></classification>"));
        ok = classify.init(file.toStdString(), schemaPath(), forceMerge, 50.0f);
    }
    // Declared before classify and so destroyed after it: the directory with the description
    // outlives the object that was initialised from it.
    QTemporaryDir dir;
    Classify classify;
    bool ok = false;
};

} // namespace

// Each case pins one rule of the score, which is the weighted sum of the attribute scores divided
// by the sum of the weights used. A score of 0 has to leave the type alone; otherwise the type
// becomes the object and configuration names joined by an underscore.
TEST(ClassifyScore, ScoresAndTypesOneObject)
{
    struct Case
    {
        const char* what;
        std::string configurations;
        float width, height;
        float score;
        std::string type;
    };
    // Some sums behind the expected scores: two weights of 1.5 give (1.5 + 1.5) / 3 = 1. With two
    // weights of 0.5 and a width that has only a threshold, the result is (0.5 * 1 + 0.5 * 0) / 1
    // = 0.5. The unknown "depth" must stay out of the divisor too, or its case would give 0.5
    // instead of 1. At height 1650, SITTING gets exp(-202500 / 80000), about 0.08, and STANDING
    // exp(-2500 / 80000), about 0.97. With all weights zero the result has to be 0 and not a
    // division by zero.
    const std::vector<Case> cases = {
        {"gaussian at its mean", configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200))), 500, 1700,
         1.0f, "PERSON_DEFAULT"},
        {"one sigma away", configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200))), 500, 1500,
         float(std::exp(-0.5)), "PERSON_DEFAULT"},
        {"fractional weights keep their total",
         configurationXml("DEFAULT", attributeXml("height", "0.25", gaussian(1700, 200)) +
                                      attributeXml("width", "0.25", gaussian(500, 100))),
         500, 1700, 1.0f, "PERSON_DEFAULT"},
        {"weights of 1.5 divide by 3",
         configurationXml("DEFAULT", attributeXml("height", "1.5", gaussian(1700, 200)) +
                                      attributeXml("width", "1.5", gaussian(500, 100))),
         500, 1700, 1.0f, "PERSON_DEFAULT"},
        {"two weights of 0.5, one matching",
         configurationXml("DEFAULT", attributeXml("height", "0.5", gaussian(1700, 200)) +
                                      attributeXml("width", "0.5", below(2000))),
         500, 1700, 0.5f, "PERSON_DEFAULT"},
        {"threshold max lets small values pass",
         configurationXml("DEFAULT", attributeXml("height", "1", below(1800) + gaussian(0, 1000))), 500, 0, 1.0f,
         "PERSON_DEFAULT"},
        {"bound equal to the value passes", configurationXml("DEFAULT", attributeXml("height", "1", below(1700) + gaussian(1700, 10))),
         500, 1700, 1.0f, "PERSON_DEFAULT"},
        {"value above max rejects", configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200) + below(1600))),
         500, 1700, 0.0f, "OLD"},
        {"rejection in the second of three attributes",
         configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200)) +
                                      attributeXml("width", "1", below(100)) + attributeXml("height", "1", gaussian(1700, 200))),
         500, 1700, 0.0f, "OLD"},
        {"zero weight skips even a rejecting threshold",
         configurationXml("DEFAULT", attributeXml("width", "0", below(100)) + attributeXml("height", "1", gaussian(1700, 200))),
         500, 1700, 1.0f, "PERSON_DEFAULT"},
        {"unknown attribute names are skipped",
         configurationXml("DEFAULT", attributeXml("depth", "1", below(1)) + attributeXml("height", "1", gaussian(1700, 200))),
         500, 1700, 1.0f, "PERSON_DEFAULT"},
        {"equal scores keep the first configuration",
         configurationXml("FIRST", attributeXml("height", "1", gaussian(1700, 200))) +
             configurationXml("SECOND", attributeXml("height", "1", gaussian(1700, 200))),
         500, 1700, 1.0f, "PERSON_FIRST"},
        {"the better configuration wins",
         configurationXml("SITTING", attributeXml("height", "1", gaussian(1200, 200))) +
             configurationXml("STANDING", attributeXml("height", "1", gaussian(1700, 200))),
         500, 1650, float(std::exp(-2500.0 / 80000.0)), "PERSON_STANDING"},
        {"all weights zero", configurationXml("DEFAULT", attributeXml("height", "0", gaussian(1700, 200))), 500, 1700,
         0.0f, "OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Classify for every case, so that no template of an earlier description can take
        // part in the score.
        Loaded d(c.configurations);
        ASSERT_TRUE(d.ok);
        Object o = withMeasures(c.width, c.height);
        // Empty names put no limit on the search: all configurations of the description compete.
        const Classify::Scored r = d.classify.setClassification(o, "", "");
        // The object is typed in place and the same pointer comes back with the score, not a copy.
        EXPECT_EQ(r.first, o);
        EXPECT_NEAR(r.second, c.score, 1e-6);
        EXPECT_EQ(o->getType(), c.type);
    }
}

// The two name arguments restrict the search to one object name and one configuration name. A
// height of 1000 is the mean of OTHER, hence the score of 1.
TEST(ClassifyScore, NamesSelectTheTemplates)
{
    Loaded d(configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200))) +
             configurationXml("OTHER", attributeXml("height", "1", gaussian(1000, 200))));
    ASSERT_TRUE(d.ok);
    Object o = withMeasures(500, 1000);
    EXPECT_NEAR(d.classify.setClassification(o, "PERSON", "OTHER").second, 1.0f, 1e-6);
    EXPECT_EQ(o->getType(), "PERSON_OTHER");
    Object p = withMeasures(500, 1000);
    // No object called CHAIR is described, so no template is left to try. That counts as a plain
    // score of 0, not as an error, and the type stays as it was.
    EXPECT_EQ(d.classify.setClassification(p, "CHAIR", "").second, 0.0f);
    EXPECT_EQ(p->getType(), "OLD");
}

// ---------------------------------------------------------------------------
// Merging, with blobs seen by the room's camera

namespace
{

// Only the image box is set. Converter::add3D has to run on the object before it is classified,
// because the scores are taken from the 3-D box.
Object blob(const cv::Rect& r)
{
    Object o(new vyrDataPhysicalObject);
    o->setBoundingBox2D(r);
    return o;
}

// A person-sized box centred on X = 0, so it stands straight ahead of the camera with its front 4
// m away.
const WorldBox Standing{-250, 4000, 500, 300, 1750};

// A person's image box cut at the given fraction of its height from the top.
std::pair<cv::Rect, cv::Rect> cut(const cv::Rect& r, double fraction)
{
    // The upper height is truncated and the lower part takes the rest, so the parts meet without
    // gap or overlap. A height of 217 cut at 0.5 gives 108 and 109. Their union is exactly r,
    // which the merge test relies on.
    const int top = int(r.height * fraction);
    return {cv::Rect(r.x, r.y, r.width, top), cv::Rect(r.x, r.y + top, r.width, r.height - top)};
}

} // namespace

// Follows one merge from start to end: two parts of a person are replaced by one object, the
// unrelated blob survives, and the score table is renewed with the next frame.
TEST(ClassifyMerge, SplitPersonIsMergedBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("c.xml"), roomDescription()));
    Classify classify;
    ASSERT_TRUE(classify.init(dir.filePath("c.xml").toStdString(), schemaPath(), false, 50.0f));
    // The converter needs its calibration before the add3D calls below, and merging needs it too
    // in order to measure a merged image box.
    ASSERT_TRUE(classify.converter().init(roomCalibration()));
    const cv::Rect whole = imageBox(*roomCalibration(), Standing);
    const auto parts = cut(whole, 0.45);
    // A third blob far to the side, too small to be anything, is left alone.
    QList<Object> list{blob(parts.first), blob(cv::Rect(600, 50, 10, 10)), blob(parts.second)};
    for (const Object& o : list)
        classify.converter().add3D(o);
    // Taken now because setClassification changes the list in place and moves this object to
    // another index or could drop it.
    const Object side = list[1];
    vyrTest::LogCapture log(1);
    // This overload works on a whole frame and merges pairs as well as scoring; the overload used
    // above handles a single object.
    classify.setClassification(list);
    ASSERT_EQ(list.size(), 2);
    // The merged object takes the place of the earlier of its two parts, so it comes before the
    // side blob.
    EXPECT_EQ(list[0]->getType(), "PERSON_DEFAULT");
    EXPECT_EQ(list[0]->getBoundingBox2D(), whole);
    EXPECT_EQ(list[1], side);
    EXPECT_EQ(log.count(1, "Merge inside: Interesting merge found!"), 1);
    // Three objects form 3 * 2 / 2 = 3 pairs in the first pass. After the merge two objects are
    // left, and the second pass tries their single pair, finds no gain and ends the search.
    EXPECT_EQ(log.count(1, "Merge Inside:  3  merge(s) has been attempted."), 1);
    EXPECT_EQ(log.count(1, "Merge Inside:  1  merge(s) has been attempted."), 1);
    EXPECT_EQ(log.count(1, "Merge End: 1  merges has been done for this frame."), 1);
    // The scores kept are those of this frame's objects only.
    EXPECT_EQ(classify.scoreCount(), 2u);
    EXPECT_GT(classify.scoreOf(list[0]), 0.5f);

    QList<Object> next{blob(whole)};
    classify.converter().add3D(next[0]);
    classify.setClassification(next);
    EXPECT_EQ(classify.scoreCount(), 1u);
    // An object that is not in the latest frame has the score -1, which cannot be confused with a
    // real score of 0. The old list still holds the object, so it is alive while it is looked up.
    EXPECT_EQ(classify.scoreOf(list[0]), -1.0f);
}

// The union of two identical boxes is the same box and gets the same score. An equal score is no
// improvement, so the pair stays apart unless merging is forced.
TEST(ClassifyMerge, CandidateMustBeatBothPartsUnlessForced)
{
    // Equal halves of one blob: the candidate is the blob itself and scores
    // as much as an object that is the whole person.
    for (bool force : {false, true}) {
        SCOPED_TRACE(force);
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath("c.xml"), roomDescription()));
        Classify classify;
        ASSERT_TRUE(classify.init(dir.filePath("c.xml").toStdString(), schemaPath(), force, 50.0f));
        ASSERT_TRUE(classify.converter().init(roomCalibration()));
        const cv::Rect whole = imageBox(*roomCalibration(), Standing);
        QList<Object> list{blob(whole), blob(whole)};
        for (const Object& o : list)
            classify.converter().add3D(o);
        classify.setClassification(list);
        EXPECT_EQ(list.size(), force ? 1 : 2);
    }
}

// The description does contain a PERSON, but its only configuration is TALL, while the merges
// above produce PERSON_DEFAULT. Even with merging forced, the two touching halves have to stay
// separate.
TEST(ClassifyMerge, NothingMergesWithoutAPersonTemplate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("c.xml"),
                          "<classification><object name=\"PERSON\"><configuration name=\"TALL\">" +
                              QByteArray::fromStdString(attributeXml("height", "1", gaussian(1700, 300))) +
                              "</configuration></object></classification>"));
    Classify classify;
    ASSERT_TRUE(classify.init(dir.filePath("c.xml").toStdString(), schemaPath(), true, 50.0f));
    ASSERT_TRUE(classify.converter().init(roomCalibration()));
    const auto parts = cut(imageBox(*roomCalibration(), Standing), 0.5);
    QList<Object> list{blob(parts.first), blob(parts.second)};
    for (const Object& o : list)
        classify.converter().add3D(o);
    classify.setClassification(list);
    EXPECT_EQ(list.size(), 2);
}

// With no objects one full pass still runs, tries 0 pairs and ends. The messages are compared as a
// whole, so their order, number and double spaces all matter.
TEST(ClassifyMerge, EmptyListReportsNoMerge)
{
    Loaded d(configurationXml("DEFAULT", attributeXml("height", "1", gaussian(1700, 200))));
    ASSERT_TRUE(d.ok);
    QList<Object> list;
    vyrTest::LogCapture log(1);
    d.classify.setClassification(list);
    const QStringList expected = {
        "Merge Begin: Looking for interesting merge to do.",
        "Merge Inside: Full loop Begin.",
        "Merge Inside: Checking stop condition:  false",
        "Merge Inside: Size of the current SpPhysicalObjectList:  0",
        "Merge Inside:  0  merge(s) has been attempted.",
        "Merge Inside: Checking stop condition:  false",
        "Merge Inside: Full loop End.",
        "Merge End: 0  merges has been done for this frame.",
        "Merge End: No more interesting merge to do.",
    };
    EXPECT_EQ(log.texts(), expected);
}

// ---------------------------------------------------------------------------
// Conversion

TEST(Converter, BoxAndPositionComeFromTheBottomEdge)
{
    // The expected values are worked out here from the same calibration, so the test checks how
    // Converter combines the projections and not the projections themselves.
    const auto calibration = roomCalibration();
    Converter converter;
    ASSERT_TRUE(converter.init(calibration));
    struct Case
    {
        cv::Rect box;
        // The middle of the bottom edge in whole pixels: 10 + 5 / 2 = 12 for the first box, 300 +
        // 0 for the one without width, and 200 + 30 = 230.
        int centreColumn;
    };
    // An odd width rounds the bottom centre down.
    for (const Case& c : {Case{{10, 200, 5, 80}, 12}, Case{{300, 150, 0, 120}, 300}, Case{{200, 100, 60, 200}, 230}}) {
        SCOPED_TRACE(c.box);
        Object o = blob(c.box);
        converter.add3D(o);
        // The edge lies at y + height, so the first box is projected from row 280. All three
        // ground points use this row, where the object is taken to touch the floor.
        const int bottom = c.box.y + c.box.height;
        const cv::Point3d C = calibration->imageToWorld(cv::Point2d(c.centreColumn, bottom), 0.0);
        const cv::Point3d L = calibration->imageToWorld(cv::Point2d(c.box.x, bottom), 0.0);
        const cv::Point3d R = calibration->imageToWorld(cv::Point2d(c.box.x + c.box.width, bottom), 0.0);
        double up[3] = {0, 0, 1};
        const double H = calibration->compute_3d_height(cv::Point(c.centreColumn, bottom), c.box.height, up);
        const double W = cv::norm(L - R);
        const BoundingBox3D b = o->getBoundingBox3D();
        // A single view does not show depth, so the measured width W stands in for it: y1 lies W
        // behind the centre point, and the position below lies W / 2 behind it. Corner 1 is right,
        // far and top; corner 2 is left, near and on the floor.
        EXPECT_FLOAT_EQ(b.x1, float(C.x + W / 2));
        EXPECT_FLOAT_EQ(b.y1, float(C.y + W));
        EXPECT_FLOAT_EQ(b.z1, float(H));
        EXPECT_FLOAT_EQ(b.x2, float(L.x));
        EXPECT_FLOAT_EQ(b.y2, float(L.y));
        EXPECT_EQ(b.z2, 0.0f);
        const cv::Point3f p = o->getPosition();
        EXPECT_FLOAT_EQ(p.x, float(C.x));
        EXPECT_FLOAT_EQ(p.y, float(C.y + W / 2));
        EXPECT_EQ(p.z, 0.0f);
        // Both ends of the edge are then the same pixel, so the width is exactly 0. Such a box is
        // still converted, with no extent in X.
        if (c.box.width == 0) {
            EXPECT_EQ(W, 0.0);
        }
    }
}

TEST(Converter, DegenerateCalibrationThrowsAndLeavesTheObject)
{
    Converter converter;
    EXPECT_FALSE(converter.init(QSharedPointer<vyrAbstractDataCalibration>()));
    // A calibration that was never filled in is accepted by init, which refuses a null pointer.
    // The failure only shows when a point has to be projected.
    ASSERT_TRUE(converter.init(QSharedPointer<vyrAbstractDataCalibration>(new vyrAbstractDataCalibration)));
    Object o = blob(cv::Rect(10, 10, 20, 20));
    EXPECT_THROW(converter.add3D(o), int);
    // The exception has to come before anything is stored: the 3-D box and the position still have
    // their initial values.
    EXPECT_EQ(o->getBoundingBox3D().z1, 0.0f);
    EXPECT_EQ(o->getPosition(), cv::Point3f(0, 0, 0));
}
