// The scene context: its file reader (sample file, malformed files, odd
// entries), the element listing and the copy forms.

#include "context_testSupport.h"

#include "vyrAbstractDataCalibration.h"
#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kSample = QStringLiteral(VYR_TESTDATA_DIR "/core/vyr_context.xml");

QByteArray storageFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<opencv_storage>\n" + body + "\n</opencv_storage>\n";
}

std::vector<cv::Point3d> asVector(const std::list<cv::Point3d>& points)
{
    return std::vector<cv::Point3d>(points.begin(), points.end());
}

struct ExpectedElement
{
    std::string semantic, name, shape;
    double height;
    double radius;
    cv::Point3d center;
    std::vector<cv::Point3d> points;
    int isClosed;
    std::vector<cv::Point3d> cubePoints;
    int cubeIsClosed;
};

void expectElement(const ContextElement& e, const ExpectedElement& x)
{
    SCOPED_TRACE(x.name);
    EXPECT_EQ(e.semantic, x.semantic);
    EXPECT_EQ(e.name, x.name);
    EXPECT_EQ(e.shape, x.shape);
    EXPECT_DOUBLE_EQ(e.height, x.height);
    EXPECT_DOUBLE_EQ(e.radius, x.radius);
    EXPECT_EQ(e.center, x.center);
    EXPECT_EQ(asVector(e.points), x.points);
    EXPECT_EQ(e.isClosed, x.isClosed);
    EXPECT_EQ(asVector(e.cubePoints), x.cubePoints);
    EXPECT_EQ(e.cubeIsClosed, x.cubeIsClosed);
}

const cv::Point3d O(0, 0, 0);

// What the sample file holds, element by element: each row shows which
// fields its semantic and shape fill, and the conversions of odd values.
const std::vector<ExpectedElement> kSampleElements = {
    {"zone", "floor", "polygon", 0.0, 0.0, O,
     {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, 1, {}, 0},
    // Circle: the centre is the last vertex; the vertex list stays empty.
    {"zone", "armchair", "circle", 0.0, 500.0, {1500, 800, 0}, {}, 0, {}, 0},
    {"object", "table", "cube", 750.0, 0.0, O, {}, 0, {{100, 200, 0}, {900, 1200, 750}}, 1},
    // A zone cube fills nothing.
    {"zone", "zoneCube", "cube", 2.0, 0.0, O, {}, 0, {}, 0},
    // Integer height 5 reads as 5.0, closed flag 0.6 as 1, a missing z as 0.
    {"wall", "northWall", "polygon", 5.0, 0.0, O, {{0, 3000, 0}, {4000, 3000, 2500}}, 1, {}, 0},
    // Circle without points or radius.
    {"zone", "bed", "circle", 0.0, 0.0, O, {}, 0, {}, 0},
    // Unknown semantic: only name, semantic, height and shape.
    {"portal", "door", "polygon", 2100.0, 0.0, O, {}, 0, {}, 0},
    // Values that are no number.
    {"object", "lamp", "polygon", 1e300, 0.0, O, {{1e300, 2, 3}}, INT_MAX, {}, 0},
};

TEST(ContextRead, SampleFileGivesEveryElementInOrder)
{
    vyrDataContext context;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(context.read(kSample));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const std::list<ContextElement> elements = context.getContext();
    ASSERT_EQ(elements.size(), kSampleElements.size());
    auto it = elements.begin();
    for (const ExpectedElement& expected : kSampleElements)
        expectElement(*it++, expected);
    EXPECT_EQ(context.getReferentialName(), "Default");
}

TEST(ContextRead, ReadingAgainAppendsASecondCopy)
{
    vyrDataContext context;
    ASSERT_TRUE(context.read(kSample));
    ASSERT_TRUE(context.read(kSample));
    const std::list<ContextElement> elements = context.getContext();
    ASSERT_EQ(elements.size(), 2 * kSampleElements.size());
    auto it = elements.begin();
    for (int round = 0; round < 2; ++round)
        for (const ExpectedElement& expected : kSampleElements)
            expectElement(*it++, expected);
}

TEST(ContextRead, UnreadableFilesReturnFalseAndKeepTheList)
{
    vyrTest::Files files;
    struct Case
    {
        const char* what;
        QString path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing file", files.path("absent.xml"), "Error Opening the file.\n"},
        {"unterminated element",
         files.write("cut.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<contextList>\n  <_>"
                                "<name>a</name"),
         "Error Parsing the file.\n"},
        {"file cut inside an attribute",
         files.write("attr.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<a b="),
         "Error Parsing the file.\n"},
        {"file cut inside the declaration", files.write("decl.xml", "<?xml v="),
         "Error Parsing the file.\n"},
        {"empty file", files.write("empty.xml", ""), "Error Parsing the file.\n"},
        {"not a storage file", files.write("junk.xml", "hello world\n"),
         "Error Parsing the file.\n"},
        {"broken YAML", files.write("bad.yml", "%YAML:1.0\ncontextList: [ { name: a, \n"),
         "Error Parsing the file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vyrDataContext context;
        ASSERT_TRUE(context.read(kSample));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(context.read(c.path));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(context.getContext().size(), kSampleElements.size());
    }
}

TEST(ContextRead, FilesWithoutElementsAreReadWithNothingAdded)
{
    vyrTest::Files files;
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no contextList", storageFile("<frameCount>3</frameCount>")},
        {"empty contextList", storageFile("<contextList></contextList>")},
        {"contextList is a number", storageFile("<contextList>5</contextList>")},
        {"contextList is a map", storageFile("<contextList><name>a</name></contextList>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        vyrDataContext context;
        EXPECT_TRUE(context.read(files.write("c.xml", c.second)));
        EXPECT_TRUE(context.getContext().empty());
    }
}

TEST(ContextRead, EntriesOfTheWrongKindGiveDefaults)
{
    vyrTest::Files files;
    // An entry that is no map, and a polygon whose vertices are no maps.
    const QString path = files.write(
        "odd.xml", storageFile("<contextList>\n  <_>5</_>\n  <_><semantic>zone</semantic>"
                               "<name>z</name><shape>polygon</shape><isClosed>1</isClosed>"
                               "<points><_>3</_><_><x>1.</x></_></points></_></contextList>"));
    vyrDataContext context;
    ASSERT_TRUE(context.read(path));
    const std::list<ContextElement> elements = context.getContext();
    ASSERT_EQ(elements.size(), 2u);
    expectElement(elements.front(), {"", "", "", 0.0, 0.0, O, {}, 0, {}, 0});
    expectElement(elements.back(), {"zone", "z", "polygon", 0.0, 0.0, O, {{0, 0, 0}, {1, 0, 0}}, 1, {}, 0});
}

TEST(ContextRead, YamlFormOfTheFileIsRead)
{
    vyrTest::Files files;
    const QString path = files.write(
        "c.yml", "%YAML:1.0\ncontextList:\n  - { semantic: zone, name: hall, height: 0,"
                 " shape: polygon, isClosed: 1, points: [ { x: 1., y: 2., z: 3. } ] }\n");
    vyrDataContext context;
    ASSERT_TRUE(context.read(path));
    ASSERT_EQ(context.getContext().size(), 1u);
    expectElement(context.getContext().front(),
                  {"zone", "hall", "polygon", 0.0, 0.0, O, {{1, 2, 3}}, 1, {}, 0});
}

TEST(ContextRead, DeeplyNestedFilesAreRefusedByTheContextAndCalibrationReaders)
{
    // Nested far deeper than any scene-context or calibration file, in each
    // form OpenCV reads: refused with a line naming the file before the
    // parser runs. Files of ordinary depth in the same forms still read.
    const auto repeat = [](const char* text, int times) {
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes += text;
        return bytes;
    };
    QByteArray indented = "%YAML:1.0\ncontextList:\n";
    for (int i = 1; i <= 150; ++i)
        indented += QByteArray(i, ' ') + "k" + QByteArray::number(i) + ":\n";
    indented += QByteArray(151, ' ') + "k: 1\n";
    struct Case
    {
        const char* name;
        QByteArray text;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"deep.xml", storageFile("<contextList>" + repeat("<a>", 30000) + repeat("</a>", 30000) + "</contextList>"),
         true},
        {"deep.yml", "%YAML:1.0\ncontextList:\n  " + repeat("- ", 50000) + "1\n", true},
        {"flow.yml", "%YAML:1.0\ncontextList: " + repeat("[", 50000) + repeat("]", 50000) + "\n", true},
        {"indented.yml", indented, true},
        {"deep.json", "{\"contextList\": " + repeat("[", 100000) + repeat("]", 100000) + "}\n", true},
        {"shallow.yml",
         "%YAML:1.0\ncontextList:\n  - { semantic: zone, name: hall, shape: polygon, points: [ { x: 1., y: 2., "
         "z: 3. } ] } # [[[[\n",
         false},
        {"shallow.json",
         "{\"contextList\": [ { \"semantic\": \"zone\", \"name\": \"[[[[\", \"shape\": \"polygon\", "
         "\"points\": [ { \"x\": 1.0, \"y\": 2.0, \"z\": 3.0 } ] } ] }\n",
         false},
    };
    vyrTest::Files files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.write(c.name, c.text);
        const std::string message = path.toStdString() + ": nested deeper than 100 levels; not read\n";

        vyrDataContext context;
        testing::internal::CaptureStdout();
        EXPECT_EQ(context.read(path), !c.refused);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find(message) != std::string::npos, c.refused) << out;
        EXPECT_EQ(context.getContext().size(), c.refused ? 0u : 1u);

        vyrAbstractDataCalibration calibration;
        testing::internal::CaptureStdout();
        calibration.read(path);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find(message) != std::string::npos, c.refused) << out;
    }
}

TEST(ContextElementDisplay, WritesTheFieldsOfItsShape)
{
    ContextElement polygon;
    polygon.semantic = "zone";
    polygon.name = "floor";
    polygon.height = 1.5;
    polygon.shape = "polygon";
    polygon.isClosed = 1;
    polygon.points = {{0, 0, 0}, {4000, 0.25, 1234567}};

    ContextElement circle;
    circle.semantic = "object";
    circle.name = "stool";
    circle.shape = "circle";
    circle.radius = 300;
    circle.center = {1, 2, 3};

    ContextElement cube;
    cube.semantic = "object";
    cube.name = "table";
    cube.shape = "cube";
    cube.cubeIsClosed = 1;
    cube.cubePoints = {{7, 8, 9}};
    cube.points = {{1, 1, 1}};

    ContextElement other;
    other.semantic = "zone";
    other.name = "x";
    other.shape = "triangle";

    const std::vector<std::pair<ContextElement, std::string>> cases = {
        {polygon, "Semantic: zone\nName: floor\nShape: polygon\nHeight: 1.5\nisClosed: 1\n"
                  "No. of Vertices: 2\nVertices Coordinates:\nx: 0 y: 0 z: 0\n"
                  "x: 4000 y: 0.25 z: 1.23457e+06\n"},
        {circle, "Semantic: object\nName: stool\nShape: circle\nHeight: 0\nRadius: 300\n"
                 "Center: x: 1 y: 2 z: 3\n"},
        {cube, "Semantic: object\nName: table\nShape: cube\nHeight: 0\nisClosed: 1\n"
               "No. of Vertices: 1\nVertices Coordinates:\nx: 7 y: 8 z: 9\n"},
        {other, "Semantic: zone\nName: x\nShape: triangle\nHeight: 0\nInvalid shape!\n\n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.first.name);
        testing::internal::CaptureStdout();
        c.first.displayObject();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.second);
    }
}

TEST(ContextCopy, CopiesCarryTheElementsAndOtherClassesAreRefused)
{
    vyrDataContext source;
    ASSERT_TRUE(source.read(kSample));
    source.addSpecificProperty("room", 12);

    std::unique_ptr<vyrDataContext> clone(source.clone());
    EXPECT_EQ(clone->identifier(), "vyrDataContext");
    EXPECT_EQ(clone->getContext().size(), kSampleElements.size());
    EXPECT_EQ(clone->getSpecificProperties().value("room").toInt(), 12);

    vyrDataContext target;
    target.addSpecificProperty("room", 3);
    {
        vyrTest::LogCapture log(0);
        target = source;
        EXPECT_TRUE(log.entries.empty());
    }
    EXPECT_EQ(target.getContext().size(), kSampleElements.size());
    EXPECT_EQ(target.getSpecificProperties().value("room").toInt(), 3);
    EXPECT_EQ(target.getReferentialName(), "Default");

    vyrAbstractDataCalibration calibration;
    vyrTest::LogCapture log(0);
    target.copy(calibration);
    EXPECT_EQ(log.count(17, "Other is not of same type than this, slicing is occuring."), 1);
    EXPECT_EQ(target.getContext().size(), kSampleElements.size());
}

} // namespace
