// Scene-context files as the editor writes and reads them, checked against
// the core scene-context reader that the other programs use.

#include "EditorFolder.h"
#include "ModalAnswers.h"
#include "XmlManager.h"

#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace zoneTest;

namespace {

// Takes closed as given and never checks it against the points, so a test can build a zone of
// three vertices that is still open.
Zone zoneOf(const QString& name, QList<QPoint> points, bool closed)
{
    Zone zone;
    zone.name = name;
    zone.points = points;
    zone.closed = closed;
    return zone;
}

// Sets the four intrinsics directly, so a test needs no calibration file. Values that differ from
// the manager's own also show later whether a load replaced them or left them alone.
void setCamera(XmlManager& manager, const Camera& camera)
{
    manager.FX = camera.fx;
    manager.FY = camera.fy;
    manager.CX = camera.cx;
    manager.CY = camera.cy;
}

// Pinhole back-projection, worked out apart from the code under test. The map holds metres and is
// indexed row first, and the result is in millimetres. With the default camera, pixel (420, 240)
// at 2 m gives z = 2000, x = (420 - 320) * 2000 / 500 = 400 and y = 0. The pixel must lie inside
// the map.
cv::Point3d expectedVertex(const QPoint& p, const DepthMap& depth, const Camera& camera)
{
    const double z = double(depth[p.y()][p.x()]) * 1000.0;
    return {(p.x() - camera.cx) * z / camera.fx, (p.y() - camera.cy) * z / camera.fy, z};
}

// Writes the bytes unchanged, replacing an existing file. The QFile closes when the function
// returns, so the content is on disk before a reader opens the path.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

// Gives each test its own temporary folder, removed with the fixture, so file names can be reused
// between tests. The application object must exist before a load or save opens a message box,
// hence SetUp.
class ContextFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureApplication(); }
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST(Conversion, PixelsToCameraSpaceAndBack)
{
    // This test does not use the fixture, so it has to create the application itself.
    ensureApplication();
    XmlManager manager;
    setCamera(manager, Camera());
    // Zero means no depth. Only two pixels get a value, and the row comes first: depth[240][420]
    // belongs to pixel x = 420, y = 240.
    DepthMap depth(480, QVector<float>(640, 0.0f));
    depth[240][420] = 2.0f;
    depth[10][5] = 1.25f;

    struct Case { QPoint pixel; cv::Point3d expected; };
    // For pixel (5, 10) the depth of 1.25 m becomes 1250 mm, so x = -315 * 2.5 = -787.5 and y =
    // -230 * 2.5 = -575.
    const Case cases[] = {
        {{420, 240}, {400.0, 0.0, 2000.0}},
        {{320, 240}, {0.0, 0.0, 0.0}},          // no depth: the point collapses on z = 0
        {{5, 10}, {(5 - 320.0) * 1250.0 / 500.0, (10 - 240.0) * 1250.0 / 500.0, 1250.0}},
        {{700, 900}, {0.0, 0.0, 0.0}},          // outside the map: read as no depth
    };
    for (const Case& c : cases) {
        // The conversion works in place on its arguments. z starts at -7 so that the rows
        // expecting 0 prove that z was written and not just left alone.
        double x = c.pixel.x(), y = c.pixel.y(), z = -7.0;
        manager.convert2Dto3D(x, y, z, depth);
        EXPECT_DOUBLE_EQ(x, c.expected.x) << c.pixel.x() << "," << c.pixel.y();
        EXPECT_DOUBLE_EQ(y, c.expected.y);
        EXPECT_DOUBLE_EQ(z, c.expected.z);
    }

    // The inverse of the first case: 400 * 500 / 2000 + 320 = 420. z must come through unchanged.
    double x = 400, y = 0, z = 2000;
    manager.convert3Dto2D(x, y, z, true);
    EXPECT_DOUBLE_EQ(x, 420.0);
    EXPECT_DOUBLE_EQ(y, 240.0);
    EXPECT_DOUBLE_EQ(z, 2000.0);

    // With false, x and y are in metres while z stays in millimetres: 0.4 counts as 400 and lands
    // on the same column, 420.
    double xm = 0.4, ym = 0.0, zm = 2000;
    manager.convert3Dto2D(xm, ym, zm, false);
    EXPECT_DOUBLE_EQ(xm, 420.0);

    // Projecting divides by z, so z = 0 needs its own rule: the point goes to the principal point
    // (320, 240), whatever x and y hold.
    double x0 = 123, y0 = -45, z0 = 0;
    manager.convert3Dto2D(x0, y0, z0, true);
    EXPECT_DOUBLE_EQ(x0, 320.0);
    EXPECT_DOUBLE_EQ(y0, 240.0);
}

TEST(DepthFile, AcceptsOnlyFilesThatMatchTheirSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("depth.raw");
    // Each value encodes its own row and column, so a transposed or shifted read shows up: row 2,
    // column 3 must hold 23.
    const auto value = [](int r, int c) { return float(r * 10 + c); };
    // The header stores rows before columns, but QSize is width by height, so 3 rows of 4 columns
    // match QSize(4, 3). An invalid QSize() turns the comparison off. dropped is the number of
    // bytes cut from the end of the file.
    struct Case { const char* what; int rows, columns; qint64 dropped; QSize expected; bool accepted; };
    const Case cases[] = {
        {"whole file of the image's size", 3, 4, 0, QSize(4, 3), true},
        {"no size to compare with", 3, 4, 0, QSize(), true},
        {"rows and columns swapped against the image", 4, 3, 0, QSize(4, 3), false},
        {"file shorter than its header says", 3, 4, 2, QSize(4, 3), false},
        {"empty header", 0, 4, 0, QSize(), false},
        {"negative header", -3, 4, 0, QSize(), false},
    };
    for (const Case& c : cases) {
        // A 3 by 4 file takes 8 header bytes and 48 bytes of values, so dropping 2 leaves 54 of
        // 56. With zero or negative rows the writer's loop never runs and only the header is
        // written.
        writeDepthFile(path, c.rows, c.columns, value, c.dropped);
        // The preset value reveals a reader that touches the caller's map before it has accepted
        // the whole file.
        DepthMap map = {{42.0f}};
        EXPECT_EQ(DepthMapFile::read(path, c.expected, map), c.accepted) << c.what;
        if (c.accepted) {
            // The sizes are asserted first because the lines below index the map directly.
            ASSERT_EQ(map.size(), 3) << c.what;
            ASSERT_EQ(map[2].size(), 4);
            EXPECT_EQ(map[2][3], 23.0f);
            EXPECT_EQ(map[1][0], 10.0f);
        } else {
            EXPECT_EQ(map, DepthMap({{42.0f}})) << c.what << ": map must stay as it was";
        }
    }
    DepthMap map = {{42.0f}};
    EXPECT_FALSE(DepthMapFile::read(dir.filePath("missing.raw"), QSize(), map));

    // A trailing byte beyond the announced values is refused as well.
    writeDepthFile(path, 3, 4, value);
    // Grows a file that would otherwise be accepted from 56 to 57 bytes, so the extra byte is the
    // one reason for refusing it.
    QFile longer(path);
    longer.open(QIODevice::Append);
    longer.write("x");
    longer.close();
    EXPECT_FALSE(DepthMapFile::read(path, QSize(4, 3), map));

    // A usable depth is both finite and above zero. Infinity would pass a plain comparison with
    // zero, so the sign alone is not enough.
    struct Usable { float depth; bool usable; };
    const Usable depths[] = {{1.5f, true}, {0.0f, false}, {-1.0f, false},
                             {std::numeric_limits<float>::quiet_NaN(), false},
                             {std::numeric_limits<float>::infinity(), false}};
    for (const Usable& d : depths)
        EXPECT_EQ(DepthMapFile::usable(d.depth), d.usable) << d.depth;
}

TEST_F(ContextFileTest, CoreReaderFindsTheClosedZonesInBothForms)
{
    XmlManager manager;
    // All four parameters differ, so exchanging fx with fy or cx with cy changes the expected
    // vertices.
    const Camera camera{525.3, 519.8, 319.7, 241.2};
    setCamera(manager, camera);
    const DepthMap depth = sceneDepthMap();
    // "unfinished" has three vertices, enough for a polygon, but is open and must be left out. The
    // last name holds characters that XML has to escape. Its pixels include (599, 0), in the last
    // column with depth, and (0, 479), in the bottom row.
    const QList<Zone> zones = {
        zoneOf("hall", {{100, 100}, {300, 120}, {250, 400}}, true),
        zoneOf("unfinished", {{10, 10}, {20, 20}, {30, 10}}, false),
        zoneOf("bed <1> & \"2\"", {{599, 0}, {0, 479}, {400, 200}, {401, 201}}, true),
    };
    // The extension picks the storage format, and both formats must give the core reader the same
    // content.
    for (const char* name : {"context.xml", "context.yml"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(manager.saveContext(path(name), zones, depth));
        vyrDataContext context;
        ASSERT_TRUE(context.read(path(name)));
        const std::list<ContextElement> elements = context.getContext();
        ASSERT_EQ(elements.size(), 2u);
        auto element = elements.begin();
        // Walks the zones that should have been saved beside the elements that were read, so the
        // order of the zones is checked too.
        for (const Zone* zone : {&zones[0], &zones[2]}) {
            EXPECT_EQ(element->semantic, "zone");
            EXPECT_EQ(element->shape, "polygon");
            EXPECT_EQ(element->isClosed, 1);
            EXPECT_EQ(element->name, zone->name.toStdString());
            // The loop below advances one iterator per expected pixel. Asserting the count first
            // keeps it from running past the end of the element's points.
            ASSERT_EQ(element->points.size(), std::size_t(zone->points.size()));
            auto vertex = element->points.begin();
            for (const QPoint& p : zone->points) {
                // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the file has to
                // keep coordinates at nearly full double precision.
                const cv::Point3d expected = expectedVertex(p, depth, camera);
                EXPECT_DOUBLE_EQ(vertex->x, expected.x);
                EXPECT_DOUBLE_EQ(vertex->y, expected.y);
                EXPECT_DOUBLE_EQ(vertex->z, expected.z);
                ++vertex;
            }
            ++element;
        }
        // The camera keys sit in the same file.
        cv::FileStorage fs(path(name).toStdString(), cv::FileStorage::READ);
        cv::Mat intrinsic;
        fs["intrinsicMatrix"] >> intrinsic;
        // Asserted before the element access below. The intrinsics sit in a 4 by 4 matrix with cx
        // and cy in the third column, so row 1, column 2 is cy.
        ASSERT_EQ(intrinsic.size(), cv::Size(4, 4));
        EXPECT_EQ(intrinsic.at<double>(0, 0), camera.fx);
        EXPECT_EQ(intrinsic.at<double>(1, 2), camera.cy);
        EXPECT_EQ(std::string(fs["referentialName"]), "Original");
    }
}

TEST_F(ContextFileTest, LoadedZonesKeepTheirPixelsAndSaveToTheSameFile)
{
    XmlManager writer;
    const Camera camera{525.3, 519.8, 319.7, 241.2};
    setCamera(writer, camera);
    const DepthMap depth = sceneDepthMap();
    // Sixty pixels running from (7, 3) to (538, 416), all inside the area with depth. Each one
    // goes through a division and back, so an inverse that cut off decimals could land a pixel too
    // low.
    QList<QPoint> many;
    for (int i = 0; i < 60; ++i)
        many << QPoint(7 + i * 9, 3 + i * 7);
    const QList<Zone> zones = {zoneOf("diagonal", many, true),
                               zoneOf("corner", {{0, 0}, {599, 0}, {599, 479}, {0, 479}}, true)};
    ASSERT_TRUE(writer.saveContext(path("first.xml"), zones, depth));

    // The reader gets no camera of its own: the file has to supply the parameters that turn the
    // vertices back into pixels.
    XmlManager reader;
    // The answer must be queued before the load, because the load blocks in its message box until
    // the timer in ModalAnswers closes it.
    ModalAnswers answers;
    answers.ok();
    bool ok = false;
    const QList<Zone> loaded = reader.loadContextFile(path("first.xml"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].title, "Context file loaded");
    EXPECT_DOUBLE_EQ(reader.FX, camera.fx);
    EXPECT_DOUBLE_EQ(reader.CY, camera.cy);
    ASSERT_EQ(loaded.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded[i].name, zones[i].name);
        EXPECT_TRUE(loaded[i].closed);
        EXPECT_EQ(loaded[i].points, zones[i].points);
    }

    // The second save uses the camera and pixels that came from the first file. Equal bytes show
    // that repeated loading and saving does not let the vertices drift.
    ASSERT_TRUE(reader.saveContext(path("second.xml"), loaded, depth));
    EXPECT_EQ(contents(path("second.xml")), contents(path("first.xml")));
}

TEST_F(ContextFileTest, ReadsTheLayoutItWritesAndSkipsOtherElements)
{
    XmlManager writer;
    setCamera(writer, Camera());
    ASSERT_TRUE(writer.saveContext(path("one.xml"), {zoneOf("a", {{1, 1}, {2, 2}, {3, 1}}, true)},
                                   sceneDepthMap()));
    QByteArray text = contents(path("one.xml"));
    // Points just behind the opening tag, so the elements inserted there come before the saved
    // zone "a" and must also be loaded before it.
    const int list = text.indexOf("<contextList>") + int(strlen("<contextList>"));
    // Four elements go in: an object and a wall, which are not zones, a zone without points and a
    // zone with one point. The wall has no shape at all and must not make the load fail.
    text.insert(list,
                "<_><semantic>object</semantic><name>table</name><height>0</height><shape>polygon</shape>"
                "<isClosed>1</isClosed><points><_><x>1.</x><y>2.</y><z>3.</z></_></points></_>"
                "<_><semantic>wall</semantic><name>north</name></_>"
                "<_><semantic>zone</semantic><name>empty</name><height>0</height><shape>polygon</shape>"
                "<isClosed>1</isClosed><points></points></_>"
                "<_><semantic>zone</semantic><name>centre</name><height>0</height><shape>polygon</shape>"
                "<isClosed>1</isClosed><points><_><x>5.</x><y>6.</y><z>0.</z></_></points></_>");
    writeText(path("mixed.xml"), text);

    XmlManager reader;
    ModalAnswers answers;
    answers.ok();
    bool ok = false;
    const QList<Zone> zones = reader.loadContextFile(path("mixed.xml"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(zones.size(), 3);
    EXPECT_EQ(zones[0].name, "empty");
    // The file marks this zone as closed, but without points it has to come back open.
    EXPECT_FALSE(zones[0].closed);
    EXPECT_TRUE(zones[0].points.isEmpty());
    EXPECT_EQ(zones[1].name, "centre");
    // This vertex has z = 0, so its x = 5 and y = 6 are ignored and it lands on the principal
    // point.
    EXPECT_EQ(zones[1].points, QList<QPoint>({QPoint(320, 240)}));
    EXPECT_EQ(zones[2].name, "a");
    EXPECT_EQ(zones[2].points, QList<QPoint>({{1, 1}, {2, 2}, {3, 1}}));
}

TEST_F(ContextFileTest, ReadsTheOlderForm)
{
    // The older form keeps points in attributes and the matrix as 16 numbers, row by row,
    // separated by spaces or line breaks: fx = 500, cx = 320, fy = 500, cy = 240.
    writeText(path("old.xml"),
              "<vyr:scene>\n"
              " <camera><name>c</name><kind>depth</kind><matrix>500 0 320 0\n 0 500 240 0 0 0 1 0 0 0 0 1</matrix></camera>\n"
              " <element semantic=\"zone\" name=\"kitchen\"><shape><polygon>"
              "<point x=\"400\" y=\"0\" z=\"2000\"/><point x=\"0\" y=\"-100\" z=\"1000\"/>"
              "</polygon></shape></element>\n"
              " <element semantic=\"object\" name=\"chair\"><shape><polygon>"
              "<point x=\"1\" y=\"1\" z=\"1\"/></polygon></shape></element>\n"
              "</vyr:scene>\n");
    XmlManager reader;
    ModalAnswers answers;
    // This form opens two boxes in turn, so two answers are needed.
    answers.ok().ok();
    bool ok = false;
    const QList<Zone> zones = reader.loadContextFile(path("old.xml"), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0].title, "Context to load");
    EXPECT_EQ(answers.shown[1].title, "Context file loaded");
    ASSERT_EQ(zones.size(), 1);
    EXPECT_EQ(zones[0].name, "kitchen");
    EXPECT_TRUE(zones[0].closed);
    // The first point gives 400 * 500 / 2000 + 320 = 420 and 240. The second gives 320 and -100 *
    // 500 / 1000 + 240 = 190.
    EXPECT_EQ(zones[0].points, QList<QPoint>({{420, 240}, {320, 190}}));
}

TEST_F(ContextFileTest, FilesThatCannotBeReadGiveNoZonesAndNoSuccess)
{
    XmlManager writer;
    const Camera camera;
    setCamera(writer, camera);
    // A valid YAML context, written by the editor itself, is still refused by this loader.
    ASSERT_TRUE(writer.saveContext(path("zones.yml"), {zoneOf("a", {{1, 1}, {2, 2}, {3, 1}}, true)},
                                   sceneDepthMap()));
    writeText(path("broken.xml"), "<opencv_storage><frameCount>1</frameCount>");
    writeText(path("other.xml"), "<html><body>zones</body></html>");
    writeText(path("short.xml"), "<opencv_storage><frameCount>1</frameCount></opencv_storage>");
    // Has the expected outline, but the matrix announces 16 values and holds 8, and one coordinate
    // is a word.
    writeText(path("letters.xml"),
              "<opencv_storage><a/><b/><c/><d/><e/><intrinsicMatrix><rows>4</rows><cols>4</cols><dt>d</dt>"
              "<data>1 0 2 0 0 3 4 0</data></intrinsicMatrix><g/><contextList><_><semantic>zone</semantic>"
              "<name>n</name><h/><s/><c/><points><_><x>one</x><y>2</y><z>3</z></_></points></_>"
              "</contextList></opencv_storage>");
    // Nested far deeper than any context file: the DOM parser would overflow
    // its stack.
    QByteArray deep = "<opencv_storage><contextList>";
    for (int i = 0; i < 50000; ++i)
        deep += "<_>";
    writeText(path("deep.xml"), deep + "</contextList></opencv_storage>");
    struct Case { const char* file; const char* title; };
    const Case cases[] = {
        {"deep.xml", "Error occured while opening file"},
        {"missing.xml", "Could not open context file"},
        {"broken.xml", "Error occured while opening file"},
        {"zones.yml", "Error occured while opening file"},
        {"other.xml", "Error occured while opening file"},
        {"short.xml", "Error occured while opening file"},
        {"letters.xml", "Error occured while opening file"},
    };
    for (const Case& c : cases) {
        XmlManager reader;
        // Recognisable values, so that a camera overwritten before the load failed is noticed.
        setCamera(reader, Camera{1, 2, 3, 4});
        // Built anew for each file, so the count of boxes below starts at zero.
        ModalAnswers answers;
        answers.ok();
        // Starts as true, so only an explicit write by the loader can make the check for failure
        // pass.
        bool ok = true;
        EXPECT_TRUE(reader.loadContextFile(path(c.file), &ok).isEmpty()) << c.file;
        EXPECT_FALSE(ok) << c.file;
        ASSERT_EQ(answers.shown.size(), 1u) << c.file;
        EXPECT_EQ(answers.shown[0].title, c.title) << c.file;
        EXPECT_TRUE(answers.unexpected.empty()) << c.file;
        EXPECT_EQ(reader.FX, 1.0) << c.file << ": camera must stay as it was";
    }
}

TEST_F(ContextFileTest, CameraParametersComeFromACalibrationFileThatCanBeRead)
{
    // In row order the nine values put fx first, cx third, fy fifth and cy sixth.
    writeText(path("calibration.yml"), "%YAML:1.0\ndepth_intrinsics: !!opencv-matrix\n   rows: 3\n   cols: 3\n"
                                       "   dt: d\n   data: [ 570.5, 0., 320.5, 0., 571.5, 240.5, 0., 0., 1. ]\n");
    XmlManager manager;
    setCamera(manager, Camera{1, 2, 3, 4});
    // The folder is passed with its trailing slash, in the form EditorFolder::folder() returns.
    ASSERT_TRUE(manager.readCameraParameters(dir.path() + "/"));
    EXPECT_EQ(manager.FX, 570.5);
    EXPECT_EQ(manager.CY, 240.5);

    // Missing, nested far deeper than any calibration file (the storage
    // reader would overflow its stack), or holding a NUL byte (the reader
    // would never return): refused, the parameters unchanged.
    QByteArray deep = "%YAML:1.0\ndepth_intrinsics:\n  ";
    for (int i = 0; i < 100000; ++i)
        deep += "- ";
    // Kept as an array because sizeof counts the bytes behind the NUL. A QByteArray made from the
    // bare pointer would end at it. The 1 taken off is the literal's own terminator.
    const char nulText[] = "%YAML:1.0\n# a\0b\ndepth_intrinsics: 1\n";
    const QByteArray withNul(nulText, sizeof nulText - 1);
    // The empty entry stands for the missing file: nothing is written for it.
    for (const QByteArray& text : {QByteArray(), deep + "1\n", withNul}) {
        // A new folder per round, so no calibration file is left over from the round before.
        QTemporaryDir other;
        if (!text.isEmpty())
            writeText(other.filePath("calibration.yml"), text);
        XmlManager refused;
        setCamera(refused, Camera{1, 2, 3, 4});
        EXPECT_FALSE(refused.readCameraParameters(other.path() + "/"));
        EXPECT_EQ(refused.FX, 1.0);
    }
}
