// Copy, clone and assignment rules shared by the data classes, and the base
// data object's maps and default file operations.

#include "dataLogCapture.h"

#include "vyrDataActor.h"
#include "vyrDataBlob.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace {

// Classes derived from data classes that name themselves differently, as a
// plug-in's own data class would.
class DerivedBlob : public vyrDataBlob
{
public:
    // This class has no Q_OBJECT macro, so metaObject() still answers for the base class and
    // identifier() alone sets the class apart. The row that copies a DerivedBlob into a blob
    // expects a slicing warning although no field was added.
    QString identifier() const override { return QStringLiteral("DerivedBlob"); }
};

// Used in both directions by kCopyCases: image from derived image and derived image from image
// must each leave the fields alone and warn twice.
class DerivedImage : public vyrDataImage
{
public:
    QString identifier() const override { return QStringLiteral("DerivedImage"); }
};

// How to make an object of one class, mark one of its own fields with a
// number and read that number back.
struct Kind
{
    const char* name;
    // Returns a new object that the caller owns; the tests put it into a unique_ptr at once.
    std::function<mroAbstractObject*()> make;
    // The object must be of this kind or derived from it, because as<T>() throws std::bad_cast for
    // another class.
    std::function<void(mroAbstractObject&, int)> mark;
    // Must give back exactly what mark() stored, for the small positive numbers used here (1, 2
    // and 5).
    std::function<int(const mroAbstractObject&)> read;
};

// Casting to a reference makes a wrong class throw std::bad_cast, which ends the test as a
// failure; a pointer cast would yield null and need its own check.
template <class T> T& as(mroAbstractObject& o) { return dynamic_cast<T&>(o); }
template <class T> const T& as(const mroAbstractObject& o) { return dynamic_cast<const T&>(o); }

// The factory is passed in so that one pair of mark and read functions serves both the plain and
// the derived image.
Kind imageKind(const char* name, std::function<mroAbstractObject*()> make)
{
    // The number becomes the single element of a 1 x 1 CV_32S matrix. The element type has to stay
    // CV_32S, since read() fetches it with at<int>().
    return {name, std::move(make),
            [](mroAbstractObject& o, int v) { as<vyrDataImage>(o).setImage(cv::Mat(1, 1, CV_32S, cv::Scalar(v))); },
            [](const mroAbstractObject& o) {
                const cv::Mat& m = as<vyrDataImage>(o).getImage();
                // An object without an image reads as -1, a number no test marks with, so a lost
                // image cannot pass for a marked one.
                return m.empty() ? -1 : m.at<int>(0, 0);
            }};
}

Kind blobKind(const char* name, std::function<mroAbstractObject*()> make)
{
    // The number travels in the x of the OpenCV box: mark(o, 5) stores the box (5, 0, 1, 1) and
    // read() returns 5.
    return {name, std::move(make),
            [](mroAbstractObject& o, int v) { as<vyrDataBlob>(o).setBoundingBox2D(cv::Rect(v, 0, 1, 1)); },
            [](const mroAbstractObject& o) { return as<vyrDataBlob>(o).getBoundingBox2D().x; }};
}

// The kinds are namespace-level constants because kCopyCases keeps their addresses for the whole
// run.
const Kind kImage = imageKind("image", [] { return new vyrDataImage; });
const Kind kDerivedImage = imageKind("derived image", [] { return new DerivedImage; });
const Kind kBlob = blobKind("blob", [] { return new vyrDataBlob; });
const Kind kDerivedBlob = blobKind("derived blob", [] { return new DerivedBlob; });
const Kind kPhysical{
    "physical object", [] { return new vyrDataPhysicalObject; },
    [](mroAbstractObject& o, int v) { as<vyrDataPhysicalObject>(o).setId(v); },
    [](const mroAbstractObject& o) { return as<vyrDataPhysicalObject>(o).getId(); }};
// The identifier is unsigned, hence a cast in each direction; 2 goes in as 2u and comes back as 2.
const Kind kActor{
    "actor", [] { return new vyrDataActor; },
    [](mroAbstractObject& o, int v) { as<vyrDataActor>(o).setIdent(static_cast<unsigned>(v)); },
    [](const mroAbstractObject& o) { return static_cast<int>(as<vyrDataActor>(o).getIdent()); }};
const Kind kEvent{
    "event", [] { return new vyrDataEvent; },
    [](mroAbstractObject& o, int v) { as<vyrDataEvent>(o).setKIVId(static_cast<unsigned>(v)); },
    [](const mroAbstractObject& o) { return static_cast<int>(as<vyrDataEvent>(o).getKIVId()); }};
const Kind kNode{
    "linked physical object", [] { return new vyrDataLinkedPhysicalObject; },
    [](mroAbstractObject& o, int v) { as<vyrDataLinkedPhysicalObject>(o).id = v; },
    [](const mroAbstractObject& o) { return as<vyrDataLinkedPhysicalObject>(o).id; }};
const Kind kLink{
    "link", [] { return new vyrDataLinkedPhysicalObjectLink; },
    [](mroAbstractObject& o, int v) { as<vyrDataLinkedPhysicalObjectLink>(o).setReliability(v); },
    [](const mroAbstractObject& o) {
        // The cast drops any fraction, so marks for this kind have to be whole numbers.
        return static_cast<int>(as<vyrDataLinkedPhysicalObjectLink>(o).getReliability());
    }};

// One copy() call from a source kind into a target kind, with the result it must have. The
// pointers refer to the constants above and own nothing.
struct CopyCase
{
    const Kind* target;
    const Kind* source;
    bool takesFields;
    // Exact number of slicing warnings for the single copy, one per class level whose check fails.
    int warnings;
};

// The target comes first, as in an assignment: copying a blob into an image reads "image <- blob".
std::string caseName(const CopyCase& c)
{
    return std::string(c.target->name) + " <- " + c.source->name;
}

// Source marked 2, target 1: after copy() the target reads 2 exactly when the
// class fields were taken.
const CopyCase kCopyCases[] = {
    {&kImage, &kImage, true, 0},
    {&kBlob, &kBlob, true, 0},
    {&kPhysical, &kPhysical, true, 0},
    {&kActor, &kActor, true, 0},
    {&kEvent, &kEvent, true, 0},
    {&kNode, &kNode, true, 0},
    {&kLink, &kLink, true, 0},
    // Classes whose base data level checks as well warn twice.
    {&kImage, &kBlob, false, 2},
    {&kPhysical, &kActor, false, 2},
    {&kActor, &kPhysical, false, 2},
    {&kEvent, &kActor, false, 2},
    {&kImage, &kDerivedImage, false, 2},
    {&kDerivedImage, &kImage, false, 2},
    // Classes that check only at their own level warn once.
    {&kBlob, &kImage, false, 1},
    {&kBlob, &kDerivedBlob, false, 1},
    {&kNode, &kPhysical, false, 1},
    {&kNode, &kLink, false, 1},
    {&kLink, &kNode, false, 1},
    {&kLink, &kEvent, false, 1},
};

TEST(DataObjectCopy, CopyTakesOwnFieldsOnlyFromSameClassAndWarnsPerCheckingLevel)
{
    for (const CopyCase& c : kCopyCases) {
        SCOPED_TRACE(caseName(c));
        std::unique_ptr<mroAbstractObject> target(c.target->make());
        std::unique_ptr<mroAbstractObject> source(c.source->make());
        // Both sides are marked, so three outcomes can be told apart: 2 means the field was taken,
        // 1 that it was left alone, and any other number that it was reset.
        c.target->mark(*target, 1);
        c.source->mark(*source, 2);
        source->setMetaData(QStringLiteral("origin"), 42);

        // The capture starts after the objects are built and marked, so entries from that work
        // cannot enter the count.
        DataLogCapture log;
        target->copy(*source);

        EXPECT_EQ(log.slicingWarnings(), c.warnings);
        EXPECT_EQ(c.target->read(*target), c.takesFields ? 2 : 1);
        // The toolkit's part is copied in every case.
        EXPECT_EQ(target->metaData(QStringLiteral("origin")).toInt(), 42);
    }
}

// The logger level is a lower bound for what gets written: a level 17 entry passes at 17 and is
// dropped at 18.
TEST(DataObjectCopy, SlicingWarningIsWrittenOnlyUpToLevel17)
{
    vyrDataImage image;
    vyrDataBlob blob;
    {
        // The inner scope ends this capture, and so restores the logger level, before the next one
        // sets its own.
        DataLogCapture log(17);
        image.copy(blob);
        EXPECT_EQ(log.slicingWarnings(), 2);
    }
    {
        DataLogCapture log(18);
        image.copy(blob);
        // Stricter than counting slicing warnings: at level 18 the copy may not write anything at
        // all.
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST(DataObjectCopy, CloneIsSameClassMadeByCopyConstructor)
{
    // The derived kinds cannot be listed here: they do not override clone(), and the inherited one
    // knows nothing of their class.
    const Kind* kinds[] = {&kImage, &kBlob, &kPhysical, &kActor, &kEvent, &kLink};
    for (const Kind* k : kinds) {
        SCOPED_TRACE(k->name);
        std::unique_ptr<mroAbstractObject> original(k->make());
        k->mark(*original, 5);
        std::unique_ptr<mroAbstractObject> copy(original->clone());
        // The identifier and the Qt class name are compared separately because they can differ, as
        // they do for DerivedBlob.
        EXPECT_EQ(copy->identifier(), original->identifier());
        EXPECT_STREQ(copy->metaObject()->className(), original->metaObject()->className());
        EXPECT_EQ(k->read(*copy), 5);
        // With a parent, Qt would delete the copy along with it; without one, the unique_ptr is
        // the sole owner.
        EXPECT_EQ(copy->parent(), nullptr);
    }
}

TEST(DataObjectCopy, IdentifiersNameTheClasses)
{
    EXPECT_EQ(vyrDataImage().identifier(), "vyrDataImage");
    EXPECT_EQ(vyrDataBlob().identifier(), "vyrDataBlob");
    EXPECT_EQ(vyrDataPhysicalObject().identifier(), "vyrDataPhysicalObject");
    EXPECT_EQ(vyrDataActor().identifier(), "vyrDataActor");
    EXPECT_EQ(vyrDataEvent().identifier(), "vyrDataEvent");
    EXPECT_EQ(vyrDataLinkedPhysicalObject().identifier(), "vyrDataLinkedPhysicalObject");
    EXPECT_EQ(vyrDataLinkedPhysicalObjectLink().identifier(), "vyrDataLinkedPhysicalObjectLink");
}

// --- maps of the base data object ------------------------------------------

TEST(AbstractData, CloneKeepsSpecificPropertiesButNotTheValueMap)
{
    vyrDataEvent event;
    event.addSpecificProperty(QStringLiteral("camera"), QStringLiteral("ASUS_0"));
    QVariantMap values{{QStringLiteral("k"), 1}};
    event.setMap(values);

    std::unique_ptr<vyrDataEvent> clone(event.clone());
    EXPECT_EQ(clone->getSpecificProperties(), event.getSpecificProperties());
    EXPECT_TRUE(clone->getMap().isEmpty());

    // The copy constructor is called directly to show that it follows the same rule as clone():
    // "camera" arrives, the value "k" does not.
    vyrDataEvent copied(event);
    EXPECT_EQ(copied.getSpecificProperties().value(QStringLiteral("camera")).toString(), "ASUS_0");
    EXPECT_TRUE(copied.getMap().isEmpty());
}

// Assignment differs from cloning here: it neither replaces nor merges the maps, so the target
// keeps b and t and receives neither a nor s.
TEST(AbstractData, AssignmentLeavesBothMapsOfTheTarget)
{
    vyrDataBlob source;
    source.addSpecificProperty(QStringLiteral("a"), 1);
    QVariantMap sourceValues{{QStringLiteral("s"), 1}};
    source.setMap(sourceValues);

    vyrDataBlob target;
    target.addSpecificProperty(QStringLiteral("b"), 2);
    QVariantMap targetValues{{QStringLiteral("t"), 2}};
    target.setMap(targetValues);

    target = source;
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(target.getSpecificProperties(), (QVariantMap{{QStringLiteral("b"), 2}}));
    EXPECT_EQ(target.getMap(), targetValues);
}

TEST(AbstractData, SetSpecificPropertiesWritesTheNoticeOnlyAtLevelOneOrBelow)
{
    // The notice ends with the class of the object it was called on, here vyrDataActor, although
    // the function belongs to the base.
    const QString notice = QStringLiteral(
        "Using default implementation of virtual bool "
        "vyrAbstractData::setSpecificProperties(const QVariantMap&) for vyrDataActor");
    const QVariantMap props{{QStringLiteral("x"), 3}};
    struct
    {
        int level;
        int notices;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        vyrDataActor actor;
        // An older property is put in first, so the final comparison proves that the call replaces
        // the whole map and does not add to it.
        actor.addSpecificProperty(QStringLiteral("old"), 1);
        DataLogCapture log(c.level);
        EXPECT_TRUE(actor.setSpecificProperties(props));
        EXPECT_EQ(log.count(1, notice), c.notices);
        EXPECT_EQ(static_cast<int>(log.entries.size()), c.notices);
        EXPECT_EQ(actor.getSpecificProperties(), props);
    }
}

TEST(AbstractData, AddSpecificPropertyReplacesAnExistingKey)
{
    vyrDataBlob blob;
    blob.addSpecificProperty(QStringLiteral("k"), 1);
    blob.addSpecificProperty(QStringLiteral("k"), 2);
    EXPECT_EQ(blob.getSpecificProperties().size(), 1);
    EXPECT_EQ(blob.getSpecificProperties().value(QStringLiteral("k")).toInt(), 2);
}

TEST(AbstractData, GetMapReturnsAnIndependentCopy)
{
    vyrDataBlob blob;
    QVariantMap values{{QStringLiteral("k"), 1}};
    EXPECT_TRUE(blob.setMap(values));
    QVariantMap out = blob.getMap();
    EXPECT_EQ(out, values);
    // QVariantMap shares its data until one side is changed; this insert detaches the local copy
    // and must leave the blob's map at one entry.
    out.insert(QStringLiteral("other"), 2);
    EXPECT_EQ(blob.getMap(), values);
}

TEST(AbstractData, DefaultReadAndWriteFailWithTheNotice)
{
    vyrDataBlob blob;
    DataLogCapture log;
    // Neither a real-looking path nor an empty one makes a difference: the base versions fail for
    // both and log one notice per call.
    EXPECT_FALSE(blob.read(QStringLiteral("/tmp/any")));
    EXPECT_FALSE(blob.write(QString()));
    EXPECT_EQ(log.count(1, QStringLiteral("Using default implementation of virtual bool "
                                          "vyrAbstractData::read(const QString&) for vyrDataBlob")),
              1);
    EXPECT_EQ(log.count(1, QStringLiteral("Using default implementation of virtual bool "
                                          "vyrAbstractData::write(const QString&) for vyrDataBlob")),
              1);
}

// --- images and blobs -------------------------------------------------------

TEST(DataImage, EveryCopyFormSharesThePixels)
{
    cv::Mat pixels(2, 2, CV_8UC1, cv::Scalar(0));
    vyrDataImage image;
    EXPECT_TRUE(image.getImage().empty());
    image.setImage(pixels);

    vyrDataImage copied(image);
    std::unique_ptr<vyrDataImage> cloned(image.clone());
    vyrDataImage assigned;
    assigned = image;

    // The pixel is written after all copies were made, so reading 77 through each of them proves
    // that they refer to one buffer.
    pixels.at<uchar>(1, 1) = 77;
    const vyrDataImage* all[] = {&image, &copied, cloned.get(), &assigned};
    for (const vyrDataImage* i : all) {
        EXPECT_EQ(i->getImage().data, pixels.data);
        EXPECT_EQ(i->getImage().at<uchar>(1, 1), 77);
    }

    // Handing the object its own matrix must not drop the buffer on the way.
    image.setImage(image.getImage());
    EXPECT_EQ(image.getImage().data, pixels.data);
}

TEST(DataImage, ReadAndWriteSucceedWithoutTouchingFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("image.png"));
    vyrDataImage image;
    image.setImage(cv::Mat(2, 2, CV_8UC3, cv::Scalar(1, 2, 3)));
    DataLogCapture log;
    EXPECT_TRUE(image.write(path));
    EXPECT_TRUE(image.read(path));
    EXPECT_TRUE(image.read(QString()));
    // No default notice may appear, unlike for vyrDataBlob, so the image class has its own read
    // and write.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The OpenCV box and the Qt box are separate fields: setting one does not convert into the other,
// and a clone carries over just the OpenCV one.
TEST(DataBlob, TheTwoBoxFormsAreIndependent)
{
    vyrDataBlob blob;
    EXPECT_EQ(blob.getBoundingBox2D(), cv::Rect(-1, -1, 0, 0));
    EXPECT_TRUE(blob.getBoundingBox2D_qt().isNull());

    blob.setBoundingBox2D_qt(QRect(1, 2, 3, 4));
    EXPECT_EQ(blob.getBoundingBox2D(), cv::Rect(-1, -1, 0, 0));
    blob.setBoundingBox2D(cv::Rect(5, 6, 7, 8));
    EXPECT_EQ(blob.getBoundingBox2D_qt(), QRect(1, 2, 3, 4));
    EXPECT_EQ(blob.getBoundingBox2D(), cv::Rect(5, 6, 7, 8));

    std::unique_ptr<vyrDataBlob> clone(blob.clone());
    EXPECT_EQ(clone->getBoundingBox2D(), cv::Rect(5, 6, 7, 8));
    EXPECT_TRUE(clone->getBoundingBox2D_qt().isNull());
}

} // namespace
