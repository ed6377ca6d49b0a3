// The classifier process, loaded from its plug-in and created by type name:
// blobs of a calibrated room become typed physical objects with 3-D boxes.

#include "ClassifierScene.h"

#include "mroPlugin.h"
#include "vyrAbstractProcessClassifier.h"
#include "vyrDataBlob.h"
#include "vyrDataPhysicalObject.h"

#include "ConsoleOutput.h"
#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace classifierTest;

namespace
{

const QString Type = QStringLiteral("XMLBasedProcessClassifier");
const QString InitFailed = QStringLiteral("The initialization failed!");

// The path comes from the build. A null result means that the plug-in did not load; newClassifier
// passes it on, and the tests stop at their ASSERT_NE.
mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

// Returns a classifier that has its parameters but no calibration, or null if the plug-in or the
// type is not available. The files are not needed yet: they are read when a frame is classified,
// so xml may name a file that is written later.
std::unique_ptr<vyrAbstractProcessClassifier> newClassifier(const QString& xml, const std::string& xsd = schemaPath())
{
    // The plug-in has to be loaded first, since loading it registers the type name that
    // createProcess looks up.
    if (!plugin())
        return nullptr;
    auto c = vyrTest::createProcess<vyrAbstractProcessClassifier>(Type);
    if (c) {
        // The map replaces all parameters, including the defaults, so every key has to be given.
        // ParametersWithoutSchemaPathFail shows what happens when XSDFile is left out.
        QVariantMap p;
        p.insert("XMLFile", xml);
        p.insert("XSDFile", QString::fromStdString(xsd));
        p.insert("ForceMerge", false);
        p.insert("ForceMergeDistance", 50);
        c->setSpecificParameters(p);
    }
    return c;
}

// Keeps the order of the boxes, which lets the tests match the resulting objects to their input by
// index.
QList<QSharedPointer<vyrDataBlob> > blobs(const std::vector<cv::Rect>& boxes)
{
    QList<QSharedPointer<vyrDataBlob> > list;
    for (const cv::Rect& r : boxes) {
        QSharedPointer<vyrDataBlob> b(new vyrDataBlob);
        b->setBoundingBox2D(r);
        list.append(b);
    }
    return list;
}

// Runs one frame; the console output of a refused description is dropped.
bool classify(vyrAbstractProcessClassifier& c, const std::vector<cv::Rect>& boxes)
{
    auto list = blobs(boxes);
    c.setBlobs(list);
    // The lambda hands its result out through this variable, because ConsoleOutput::of is called
    // for the text it captures. Starting at false makes a call that never ran count as a failure.
    bool ok = false;
    vyrTest::ConsoleOutput::of([&] { ok = c.classify(); });
    return ok;
}

// The members are initialised before the constructor body runs, so dir exists when the description
// is written. The directory is removed together with the Room, so a test declares the Room before
// its classifiers.
struct Room
{
    Room() { writeFile(dir.filePath("classification.xml"), roomDescription()); }
    QString description() const { return dir.filePath("classification.xml"); }
    QTemporaryDir dir;
    QSharedPointer<vyrAbstractDataCalibration> calibration = roomCalibration();
};

} // namespace

// Registration belongs to the type name and outlasts uninitialize: after that call a second
// initialize is still refused, and createProcess still finds the type.
TEST(XMLBasedClassifierPlugin, RegistersItsProcessType)
{
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("XMLBasedProcessClassifierPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_TRUE(plugin()->description().isEmpty());
    EXPECT_TRUE(plugin()->tags().isEmpty());
    EXPECT_TRUE(plugin()->uninitialize());
    // The type is taken already: a second registration is refused.
    vyrTest::LogCapture log = vyrTest::LogCapture::warnings();
    EXPECT_FALSE(plugin()->initialize());
    EXPECT_EQ(log.texts(17), QStringList{"Unable to register XMLBasedProcessClassifier type."});
    auto c = vyrTest::createProcess<vyrAbstractProcessClassifier>(Type);
    ASSERT_NE(c, nullptr);
    // The values a new classifier starts with, before newClassifier overwrites them with the paths
    // of the test.
    const QVariantMap& p = c->getSpecificParameters();
    EXPECT_EQ(p.value("XMLFile").toString(), "classification.xml");
    EXPECT_EQ(p.value("XSDFile").toString(), "classification.xsd");
    EXPECT_EQ(p.value("ForceMerge"), QVariant(false));
    EXPECT_EQ(p.value("ForceMergeDistance"), QVariant(50));
}

// People and furniture standing in the room, each seen as one blob: every
// object gets its class and a 3-D box close to the real one.
TEST(XMLBasedClassifier, PeopleAndFurnitureGetTheirTypesAndBoxes)
{
    Room room;
    auto c = newClassifier(room.description());
    ASSERT_NE(c, nullptr);
    c->setCalibration(room.calibration);
    struct Thing
    {
        const char* what;
        WorldBox box;
        const char* type;
        // How far the measured height may stray, and how much wider than
        // the object the measured width may be (see below).
        double heightTolerance, widthRatio;
    };
    // The tolerances stay within the limits of the description. The table may measure up to 750 *
    // 1.3 = 975, below the 1100 allowed for TABLE. The cabinet is at least 0.95 * 1200 = 1140
    // wide, too wide for a PERSON, whose limit is 1000.
    const std::vector<Thing> things = {
        {"person near", {-250, 3500, 500, 300, 1750}, "PERSON_DEFAULT", 0.12, 1.4},
        {"person far, to the right", {900, 6000, 450, 300, 1600}, "PERSON_DEFAULT", 0.12, 1.5},
        {"table", {-2200, 4200, 1400, 800, 750}, "FURNITURE_TABLE", 0.3, 1.4},
        {"cabinet", {1500, 3200, 1200, 500, 1900}, "FURNITURE_CABINET", 0.12, 1.6},
    };
    std::vector<cv::Rect> boxes;
    for (const Thing& t : things)
        boxes.push_back(imageBox(*room.calibration, t.box));
    ASSERT_TRUE(classify(*c, boxes));
    const auto& objects = c->getPhysicalObjects();
    // One object for each blob: no two neighbours may be merged, and the loop below depends on the
    // objects keeping the order of the blobs.
    ASSERT_EQ(objects.size(), int(things.size()));
    for (std::size_t i = 0; i < things.size(); ++i) {
        const Thing& t = things[i];
        SCOPED_TRACE(t.what);
        const auto& o = objects[int(i)];
        EXPECT_EQ(o->getType(), t.type);
        EXPECT_EQ(o->getBoundingBox2D(), boxes[i]);
        const BoundingBox3D b = o->getBoundingBox3D();
        // The measures come from the image box, which holds the whole
        // silhouette: the top of a low, deep table seen from above adds to
        // its height, and the side of a box off to one side adds to its
        // width, measured at the bottom edge.
        EXPECT_NEAR(std::fabs(b.z1 - b.z2), t.box.height, t.heightTolerance * t.box.height);
        EXPECT_GE(std::fabs(b.x1 - b.x2), 0.95 * t.box.width);
        EXPECT_LE(std::fabs(b.x1 - b.x2), t.widthRatio * t.box.width);
        // The box starts on the floor at the object's nearest edge.
        EXPECT_EQ(b.z2, 0.0f);
        // The allowed error grows with the distance: 5 percent is 175 mm for the near person and
        // 300 mm for the far one.
        EXPECT_NEAR(b.y2, t.box.y, 0.05 * t.box.y);
        const cv::Point3f p = o->getPosition();
        // The position is compared with the middle of the real front edge. For the near person
        // that is -250 + 500 / 2 = 0, with 75 mm allowed.
        EXPECT_NEAR(p.x, t.box.x + t.box.width / 2, 0.15 * t.box.width);
        EXPECT_EQ(p.z, 0.0f);
    }
}

// Merging is not forced here, so the two pieces are joined only because the whole person scores
// better than either piece.
TEST(XMLBasedClassifier, PersonCutInTwoBlobsComesOutWhole)
{
    Room room;
    auto c = newClassifier(room.description());
    ASSERT_NE(c, nullptr);
    c->setCalibration(room.calibration);
    const cv::Rect person = imageBox(*room.calibration, {-250, 3500, 500, 300, 1750});
    const cv::Rect table = imageBox(*room.calibration, {-2200, 4200, 1400, 800, 750});
    // Multiplying before dividing keeps the integer cut close to two fifths: a height of 217 gives
    // 434 / 5 = 86 rows for the head and leaves 131 for the legs. The pieces meet exactly, so
    // their union can equal the person's box.
    const int cut = person.height * 2 / 5;
    const cv::Rect head(person.x, person.y, person.width, cut);
    const cv::Rect legs(person.x, person.y + cut, person.width, person.height - cut);
    ASSERT_TRUE(classify(*c, {table, head, legs}));
    const auto& objects = c->getPhysicalObjects();
    ASSERT_EQ(objects.size(), 2);
    // The table keeps its place, and the merged person stands where the head was.
    EXPECT_EQ(objects[0]->getType(), "FURNITURE_TABLE");
    EXPECT_EQ(objects[1]->getType(), "PERSON_DEFAULT");
    EXPECT_EQ(objects[1]->getBoundingBox2D(), person);
}

// An empty frame is a success and goes through the same steps as any other: the inputs are
// reported, the description is loaded and the merge search runs, with 0 merges.
TEST(XMLBasedClassifier, EmptyFrameGivesNoObject)
{
    Room room;
    auto c = newClassifier(room.description());
    ASSERT_NE(c, nullptr);
    c->setCalibration(room.calibration);
    vyrTest::LogCapture log(1);
    ASSERT_TRUE(classify(*c, {}));
    EXPECT_TRUE(c->getPhysicalObjects().isEmpty());
    EXPECT_EQ(log.count(1, "Number of Blobs -  0"), 1);
    EXPECT_EQ(log.count(1, "Number of PhysicalObjects -  0"), 1);
    EXPECT_EQ(log.count(1, "Merge End: 0  merges has been done for this frame."), 1);
    // Cuts out the eight messages that start at "Check Inputs:", as many as the expected list has.
    // Messages before and after them do not matter, but within the block the order and the spacing
    // do.
    const QStringList inputs = log.texts(1).mid(log.texts(1).indexOf("Check Inputs:"), 8);
    const QStringList expected = {"Check Inputs:",
                                  "Calibration -  true",
                                  "Number of Blobs -  0",
                                  "Check Parameters:",
                                  "XMLFile -  " + room.description(),
                                  "XSDFile -  " + QString::fromStdString(schemaPath()),
                                  "ForceMerge -  false",
                                  "ForceMergeDistance -  50"};
    EXPECT_EQ(inputs, expected);
}

// Failed initialisations are reported and tried again at the next frame.
TEST(XMLBasedClassifier, InitialisationIsRetriedUntilItSucceeds)
{
    Room room;
    // Only the name is chosen here. The file does not exist until the second step, which makes the
    // first initialisation fail.
    const QString later = room.dir.filePath("later.xml");
    auto c = newClassifier(later);
    ASSERT_NE(c, nullptr);
    const std::vector<cv::Rect> frame = {imageBox(*room.calibration, {-250, 3500, 500, 300, 1750})};

    vyrTest::LogCapture log(16);
    // No description yet.
    c->setCalibration(room.calibration);
    EXPECT_FALSE(classify(*c, frame));
    EXPECT_TRUE(c->getPhysicalObjects().isEmpty());
    // Two messages are expected: the cause, here from reading the XML, and then the general one
    // from the process.
    EXPECT_EQ(log.texts(256), (QStringList{"xml_schema::exception", InitFailed}));

    // The description arrives, but the calibration is gone.
    ASSERT_TRUE(writeFile(later, roomDescription()));
    // A null calibration takes away the one set before, so this attempt gets past the description
    // and fails at the converter.
    QSharedPointer<vyrAbstractDataCalibration> none;
    c->setCalibration(none);
    // Cleared before each attempt, so that the comparison sees the messages of that attempt alone.
    log.clear();
    EXPECT_FALSE(classify(*c, frame));
    EXPECT_EQ(log.texts(256),
              (QStringList{"No calibration is set: the blobs cannot be placed in 3-D.", InitFailed}));

    c->setCalibration(room.calibration);
    log.clear();
    // The same instance now succeeds with the same parameters, so neither failed attempt may leave
    // anything behind that blocks a new one.
    EXPECT_TRUE(classify(*c, frame));
    EXPECT_TRUE(log.texts(256).isEmpty());
    ASSERT_EQ(c->getPhysicalObjects().size(), 1);
    EXPECT_EQ(c->getPhysicalObjects()[0]->getType(), "PERSON_DEFAULT");
}

// The classifier is valid until its parameters are replaced by a map without XSDFile. The default
// schema name does not come back, and the empty path is refused when the description is loaded.
TEST(XMLBasedClassifier, ParametersWithoutSchemaPathFail)
{
    Room room;
    auto c = newClassifier(room.description());
    ASSERT_NE(c, nullptr);
    c->setCalibration(room.calibration);
    QVariantMap p;
    p.insert("XMLFile", room.description());
    c->setSpecificParameters(p);
    vyrTest::LogCapture log(16);
    // Fails even without blobs, because the initialisation comes before any work on the frame.
    EXPECT_FALSE(classify(*c, {}));
    EXPECT_EQ(log.texts(256),
              (QStringList{"Invalid property argument (empty namespace or location)", InitFailed}));
}

// An unfilled calibration passes the initialisation, so InitFailed is not among the messages. The
// failure comes when the first blob is projected; it has to end in a false result and an empty
// object list, with no exception leaving classify.
TEST(XMLBasedClassifier, DegenerateCalibrationFailsTheFrame)
{
    Room room;
    auto c = newClassifier(room.description());
    ASSERT_NE(c, nullptr);
    QSharedPointer<vyrAbstractDataCalibration> empty(new vyrAbstractDataCalibration);
    c->setCalibration(empty);
    vyrTest::LogCapture log(16);
    EXPECT_FALSE(classify(*c, {cv::Rect(10, 10, 40, 100)}));
    EXPECT_TRUE(c->getPhysicalObjects().isEmpty());
    EXPECT_EQ(log.texts(256),
              QStringList{"The calibration cannot project the blobs onto the ground: the frame is not classified."});
    // With no blob there is nothing to project.
    EXPECT_TRUE(classify(*c, {}));
}

// Each instance keeps the description it was initialised with.
TEST(XMLBasedClassifier, InstancesKeepTheirOwnDescriptions)
{
    Room room;
    const QString other = room.dir.filePath("other.xml");
    // Accepts any height from 0 up, with a curve so wide that the person still scores high: at
    // 1750 it gives exp(-562500 / 50000000), about 0.99.
    ASSERT_TRUE(writeFile(other, "<classification><object name=\"THING\"><configuration name=\"ANY\">"
                                 "<attribute name=\"height\" weight=\"1\"><function kind=\"threshold\">"
                                 "<min>0</min></function><function kind=\"gaussian\"><mean>1000</mean>"
                                 "<sigma>5000</sigma></function></attribute></configuration></object>"
                                 "</classification>"));
    auto first = newClassifier(room.description());
    auto second = newClassifier(other);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setCalibration(room.calibration);
    second->setCalibration(room.calibration);
    const std::vector<cv::Rect> frame = {imageBox(*room.calibration, {-250, 3500, 500, 300, 1750})};
    ASSERT_TRUE(classify(*first, frame));
    ASSERT_TRUE(classify(*second, frame));
    // The first classifier runs again after the second has loaded its own file. If the two shared
    // one description, this run would give THING_ANY, so the order of the three calls matters.
    ASSERT_TRUE(classify(*first, frame));
    EXPECT_EQ(first->getPhysicalObjects()[0]->getType(), "PERSON_DEFAULT");
    EXPECT_EQ(second->getPhysicalObjects()[0]->getType(), "THING_ANY");
}
