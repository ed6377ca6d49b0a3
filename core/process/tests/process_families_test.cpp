/*
 * Exercises the process base class and its families through small subclasses that expose the data
 * behind d_ptr. The tests check in turn what the base stores, the level 1 notice that default
 * operations log, how clone and copy treat derived and foreign types, and which inputs and outputs
 * a family keeps when set or copied. Some tests raise the logger level to 16 to silence the
 * notices, while others lower it and capture the log to count them. The Q_OBJECT classes are
 * defined in this source, so their generated moc code has to be included after them, at the end.
 */
#include "ProcessTestSupport.h"

#include "vyrAbstractDataCalibration.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcess.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrAbstractProcessBlobsGeneration.h"
#include "vyrAbstractProcessClassifier.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessFakeTracker.h"
#include "vyrAbstractProcessFeetDetection.h"
#include "vyrAbstractProcessGroundDetection.h"
#include "vyrAbstractProcessGroupTracker.h"
#include "vyrAbstractProcessJsonGenerator.h"
#include "vyrAbstractProcessMessageSender.h"
#include "vyrAbstractProcessReAcquisition.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataBlob.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <opencv2/core.hpp>

namespace {

// Builds a stamp whose month, day, hour, minute and second are fixed, so two calls with the same
// arguments give equal date-times. Tests use this to rebuild an expected value instead of keeping
// a second copy of it.
CSynchronizer stampOf(int year, int msec, unsigned int frame)
{
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(year, 5, 6), QTime(7, 8, 9, msec)));
    stamp.setFrameNumber(frame);
    return stamp;
}

} // namespace

// Minimal implementations, standing for plug-ins: each redefines only what
// its family leaves pure, so the family defaults run through them.
class vyrTestEventRecognition : public vyrAbstractProcessEventRecognition
{
    Q_OBJECT
public:
    // Has to be spelled out, because declaring the copy constructor below removes the implicit
    // default one.
    vyrTestEventRecognition() = default;
    // Hands the source to the family's copy constructor, so the copy tests see the family's own
    // choice of fields.
    vyrTestEventRecognition(const vyrTestEventRecognition& other) : vyrAbstractProcessEventRecognition(other) {}
    bool performEventRecognition() override { return true; }
    // The family's list that the default getCurrentFrameEvents copies.
    void addEvent(const QSharedPointer<vyrDataEvent>& event)
    {
        // The cast is unchecked: it is valid only while d_ptr points to this family's private data
        // or to a type derived from it.
        static_cast<vyrAbstractProcessEventRecognitionPrivate*>(d_ptr)->events.push_back(event);
    }
    // Returns the stored list by reference, which lets a test compare addresses and tell two
    // processes' lists apart.
    const std::list<QSharedPointer<const vyrDataActor> >& actors() const
    {
        return static_cast<const vyrAbstractProcessEventRecognitionPrivate*>(d_ptr)->actors;
    }
};

// Adds nothing but its own meta-object. Its class name therefore differs from the family's, which
// the notice and clone tests use to tell the actual class from the class that declares an
// operation.
class vyrTestFeetDetection : public vyrAbstractProcessFeetDetection
{
    Q_OBJECT
};

class vyrTestSegmentation : public vyrAbstractProcessSegmentation
{
    Q_OBJECT
public:
    bool segment() override { return true; }
    // Gives back the stored pointer, so a test can see whether the process holds the very image
    // object it was handed.
    QSharedPointer<vyrDataImage> acquisitionImage() const
    {
        return static_cast<const vyrAbstractProcessSegmentationPrivate*>(d_ptr)->acquisitionImage;
    }
};

class vyrTestBlobsGeneration : public vyrAbstractProcessBlobsGeneration
{
    Q_OBJECT
public:
    bool generate() override { return true; }
    // Opens the private data for reading only; tests change it through the family's setters.
    const vyrAbstractProcessBlobsGenerationPrivate* fields() const
    {
        return static_cast<const vyrAbstractProcessBlobsGenerationPrivate*>(d_ptr);
    }
};

class vyrTestClassifier : public vyrAbstractProcessClassifier
{
    Q_OBJECT
public:
    vyrTestClassifier() = default;
    vyrTestClassifier(const vyrTestClassifier& other) : vyrAbstractProcessClassifier(other) {}
    bool classify() override { return true; }
    const vyrAbstractProcessClassifierPrivate* fields() const
    {
        return static_cast<const vyrAbstractProcessClassifierPrivate*>(d_ptr);
    }
};

class vyrTestGroupTracker : public vyrAbstractProcessGroupTracker
{
    Q_OBJECT
public:
    vyrTestGroupTracker() = default;
    vyrTestGroupTracker(const vyrTestGroupTracker& other) : vyrAbstractProcessGroupTracker(other) {}
    bool track() override { return true; }
    void reset() override {}
    const vyrAbstractProcessGroupTrackerPrivate* fields() const
    {
        return static_cast<const vyrAbstractProcessGroupTrackerPrivate*>(d_ptr);
    }
};

class vyrTestReAcquisition : public vyrAbstractProcessReAcquisition
{
    Q_OBJECT
public:
    vyrTestReAcquisition() = default;
    vyrTestReAcquisition(const vyrTestReAcquisition& other) : vyrAbstractProcessReAcquisition(other) {}
    bool reacquire() override { return true; }
    // Not const, unlike the accessors of the classifier and the group tracker, because a test
    // fills outputActors through it in the place of a real implementation.
    vyrAbstractProcessReAcquisitionPrivate* fields()
    {
        return static_cast<vyrAbstractProcessReAcquisitionPrivate*>(d_ptr);
    }
};

class vyrTestXMLReaderWriter : public vyrAbstractProcessXMLReaderWriter
{
    Q_OBJECT
public:
    vyrTestXMLReaderWriter() = default;
    vyrTestXMLReaderWriter(const vyrTestXMLReaderWriter& other) : vyrAbstractProcessXMLReaderWriter(other) {}
    bool writeFrameDataIntoXML(const std::list<QSharedPointer<const vyrDataActor> >&, const CSynchronizer&) override
    {
        return true;
    }
    std::string getFrameDataAsXML(const std::list<QSharedPointer<const vyrDataActor> >&,
                                  const CSynchronizer&) override
    {
        return std::string();
    }
    void closeXMLFile() override {}
    bool applyXMLReader() override
    {
        // Assigns a whole new list with a new actor instead of changing the old one, so a list
        // handed out after an earlier call keeps its own actor.
        fields()->actorList = {QSharedPointer<vyrDataActor>(new vyrDataActor)};
        return true;
    }
    // Lets applyXMLReader fill the actor list and lets tests look at the parsed input document and
    // the output path.
    vyrAbstractProcessXMLReaderWriterPrivate* fields()
    {
        return static_cast<vyrAbstractProcessXMLReaderWriterPrivate*>(d_ptr);
    }
};

// ---------------------------------------------------------------------------
// Base process: stamp and specific parameters.

TEST(ProcessBase, NewProcessHasNullStampAndNoParameters)
{
    vyrAbstractProcess process;
    // A default QDateTime is null and hence not valid, which is how an unstamped process is
    // recognised.
    EXPECT_FALSE(process.getSynchronizer().getDateTime().isValid());
    EXPECT_TRUE(process.getSpecificParameters().isEmpty());
    EXPECT_EQ(process.parent(), nullptr);
}

TEST(ProcessBase, SetSynchronizerStampsACopyWithItsFrameNumber)
{
    vyrAbstractProcess process;
    CSynchronizer stamp = stampOf(2014, 250, 42);
    process.setSynchronizer(stamp);

    // Changing the caller's stamp after the call must not reach the process. The expected values
    // below come from a fresh stampOf(2014, 250, 42), since this object now says 2000 and frame 1.
    stamp.setDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    stamp.setFrameNumber(1);

    EXPECT_EQ(process.getSynchronizer().getDateTime(), stampOf(2014, 250, 42).getDateTime());
    EXPECT_EQ(process.getSynchronizer().getMillisecond(), 250);
    EXPECT_EQ(process.getSynchronizer().getFrameNumber(), 42u);
}

TEST(ProcessBase, SetSpecificParametersReplacesTheWholeMap)
{
    vyrAbstractProcess process;
    // The default setter logs a notice at level 1, which a logger level of 16 holds back.
    LevelGuard level(16);
    ASSERT_TRUE(process.setSpecificParameters({{"a", 1}, {"b", 2}}));
    // The two maps share no key, so merging would leave three entries (a, b, c), while replacing
    // leaves just c.
    ASSERT_TRUE(process.setSpecificParameters({{"c", 3}}));
    EXPECT_EQ(process.getSpecificParameters(), (QVariantMap{{"c", 3}}));
}

TEST(ProcessBase, CopyHoldsStampAndParametersIndependently)
{
    LevelGuard level(16);
    // Declared before both processes, so it is destroyed after them.
    QObject parent;
    vyrAbstractProcessFeetDetection source;
    source.setParent(&parent);
    source.setSynchronizer(stampOf(2013, 5, 9));
    source.setSpecificParameters({{"k", "v"}});

    // The copy constructor takes over the parent as well as the stamp and the parameters.
    vyrAbstractProcessFeetDetection copy(source);
    // Changes the copy first, so the check on the source's map below would fail if both shared one
    // map.
    copy.setSpecificParameters({{"other", 1}});

    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.getSynchronizer().getDateTime(), source.getSynchronizer().getDateTime());
    EXPECT_EQ(copy.getSynchronizer().getFrameNumber(), 9u);
    EXPECT_EQ(source.getSpecificParameters(), (QVariantMap{{"k", "v"}}));
    // A QObject deletes the children it still has when it is destroyed, which must not happen to
    // objects on the stack. Detaching both keeps this true whatever the order of declaration.
    source.setParent(nullptr);
    copy.setParent(nullptr);
}

// ---------------------------------------------------------------------------
// The default-implementation notice, one representative operation per family
// that has logging defaults.

TEST(ProcessDefaultNotice, OneNoticeAtLevelOneOrBelowNamingTheActualClass)
{
    // One row per operation. The signature is the function text expected in the notice and
    // className the class of the object it runs on. The two can name different classes: the feet
    // detection row expects a function of vyrAbstractProcessFeetDetection but the class
    // vyrTestFeetDetection. The object that make returns belongs to the caller, and call casts it
    // back to the family, so both must agree on the type.
    struct Case
    {
        const char* signature;
        const char* className;
        std::function<mroAbstractProcess*()> make;
        std::function<void(mroAbstractProcess*)> call;
    };
    const Case cases[] = {
        {"virtual bool vyrAbstractProcess::setSpecificParameters(const QVariantMap&)", "vyrAbstractProcess",
         [] { return new vyrAbstractProcess; },
         [](mroAbstractProcess* p) { static_cast<vyrAbstractProcess*>(p)->setSpecificParameters({}); }},
        {"virtual bool vyrAbstractProcessAcquisition::acquire()", "vyrAbstractProcessAcquisition",
         [] { return new vyrAbstractProcessAcquisition; },
         [](mroAbstractProcess* p) { EXPECT_FALSE(static_cast<vyrAbstractProcessAcquisition*>(p)->acquire()); }},
        {"virtual void vyrAbstractProcessDepthSegmentation::getPhysicalObjs(PhysicalObjs&)",
         "vyrAbstractProcessDepthSegmentation", [] { return new vyrAbstractProcessDepthSegmentation; },
         [](mroAbstractProcess* p) {
             // The operation takes a non-const reference, so it needs a named object and not a
             // temporary.
             PhysicalObjs objects;
             static_cast<vyrAbstractProcessDepthSegmentation*>(p)->getPhysicalObjs(objects);
         }},
        {"virtual const std::list<QSharedPointer<const vyrDataActor> > vyrAbstractProcessFakeTracker::getActors() "
         "const",
         "vyrAbstractProcessFakeTracker", [] { return new vyrAbstractProcessFakeTracker; },
         [](mroAbstractProcess* p) { EXPECT_TRUE(static_cast<vyrAbstractProcessFakeTracker*>(p)->getActors().empty()); }},
        {"virtual std::map<int, std::pair<cv::Point3_<float>, cv::Point3_<float> > > "
         "vyrAbstractProcessFeetDetection::getFeetPositions()",
         "vyrTestFeetDetection", [] { return new vyrTestFeetDetection; },
         [](mroAbstractProcess* p) {
             EXPECT_TRUE(static_cast<vyrAbstractProcessFeetDetection*>(p)->getFeetPositions().empty());
         }},
        {"virtual std::list<cv::Point3_<float> > vyrAbstractProcessGroundDetection::getGroundPlanePoints()",
         "vyrAbstractProcessGroundDetection", [] { return new vyrAbstractProcessGroundDetection; },
         [](mroAbstractProcess* p) {
             EXPECT_TRUE(static_cast<vyrAbstractProcessGroundDetection*>(p)->getGroundPlanePoints().empty());
         }},
        // Written here as the compiler spells the standard string type.
        {"virtual void vyrAbstractProcessEventRecognition::setCommonFilePath(const std::string&)",
         "vyrTestEventRecognition", [] { return new vyrTestEventRecognition; },
         [](mroAbstractProcess* p) { static_cast<vyrAbstractProcessEventRecognition*>(p)->setCommonFilePath("x/"); }},
        {"virtual void vyrAbstractProcessJsonGenerator::setTimestamp(qint64)", "vyrAbstractProcessJsonGenerator",
         [] { return new vyrAbstractProcessJsonGenerator; },
         [](mroAbstractProcess* p) { static_cast<vyrAbstractProcessJsonGenerator*>(p)->setTimestamp(12); }},
        {"virtual bool vyrAbstractProcessMessageSender::setParameterFile(std::string)",
         "vyrAbstractProcessMessageSender", [] { return new vyrAbstractProcessMessageSender; },
         [](mroAbstractProcess* p) {
             EXPECT_FALSE(static_cast<vyrAbstractProcessMessageSender*>(p)->setParameterFile("/etc/hostname"));
         }},
    };

    // Runs each of the nine rows at four logger levels, 36 runs in all. A message passes when its
    // level is at least the logger's, so the level 1 notice appears at 0 and 1 and is held back at
    // 2 and 16.
    for (const Case& c : cases) {
        // Adds the signature to any failure message, since the assertions below are shared by all
        // rows.
        SCOPED_TRACE(c.signature);
        // The same object serves all four levels, so a notice given just once per object would
        // fail at level 1 after passing at level 0.
        std::unique_ptr<mroAbstractProcess> process(c.make());
        for (int loggerLevel : {0, 1, 2, 16}) {
            LevelGuard level(loggerLevel);
            // A new capture for each level keeps the count at one; a shared one would hold two
            // entries by the second pass.
            LogCapture log;
            c.call(process.get());
            if (loggerLevel <= 1) {
                // Stops the test on a wrong count, because the next lines read entry 0.
                ASSERT_EQ(log.entries.size(), 1u) << "logger level " << loggerLevel;
                EXPECT_EQ(log.entries[0].first, 1);
                // Only the captured text is stripped of the ABI namespace; the expected text uses
                // the signature just as the table spells it.
                EXPECT_EQ(withoutAbiNamespace(log.entries[0].second).toStdString(),
                          defaultNotice(c.signature, c.className).toStdString());
            } else {
                EXPECT_TRUE(log.entries.empty()) << "logger level " << loggerLevel;
            }
        }
    }
}

TEST(ProcessDefaultNotice, DefaultsLeaveOutParametersAndGiveEmptyResults)
{
    LevelGuard level(16);

    vyrAbstractProcessDepthSegmentation depth;
    // Starts with two elements so that clearing or filling the list would show in its size.
    PhysicalObjs objects(2);
    cv::Mat background(2, 3, CV_16UC1, cv::Scalar(7));
    // Copying a cv::Mat copies the header and shares the pixels. Holding this second header also
    // keeps the buffer alive, so an equal data pointer later means that background was not given a
    // new buffer.
    const cv::Mat before = background;
    depth.getPhysicalObjs(objects);
    depth.adjustBoundingBox3d(objects);
    depth.getBackgroundDepthMap(background);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(background.data, before.data);
    EXPECT_EQ(background.rows, 2);

    vyrAbstractProcessFeetDetection feet;
    EXPECT_TRUE(feet.getLegsPoints().empty());
    EXPECT_TRUE(feet.getSpeed().empty());

    vyrAbstractProcessGroundDetection ground;
    EXPECT_TRUE(ground.getGroundPlaneEquationCoef().empty());
    EXPECT_TRUE(ground.getShiftedGroundPlaneEquationCoef(0.5f).empty());
    EXPECT_TRUE(ground.getShiftedGroundPlanePoints(0.5f).empty());

    vyrAbstractProcessJsonGenerator json;
    json.setFrameNumber(3);
    // Passes a real actor so that the empty string below is the default's answer even when there
    // is something to write.
    json.setActors({QSharedPointer<const vyrDataActor>(new vyrDataActor)});
    EXPECT_EQ(json.generateJsonString(), "");

    vyrAbstractProcessAcquisition acquisition;
    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    {
        // Overrides the outer level of 16 for this block. At level 0 a level 1 notice would be
        // captured, so an empty log shows that setStream, unlike acquire, gives none.
        LevelGuard verbose(0);
        LogCapture log;
        acquisition.setStream(stream);
        EXPECT_TRUE(log.entries.empty()) << "setStream stores silently";
    }
}

// ---------------------------------------------------------------------------
// Identifier, clone and copy of the four families that redefine them.

TEST(ProcessFamilyCopies, IdentifierAndCloneGiveTheFamilyEvenFromADerivedClass)
{
    LevelGuard level(16);
    vyrTestFeetDetection feet;
    feet.setSynchronizer(stampOf(2015, 1, 77));
    feet.setSpecificParameters({{"p", 1.5}});

    // The static type is the family, and so is the dynamic one: cloning a vyrTestFeetDetection
    // yields a plain vyrAbstractProcessFeetDetection that carries over the stamp and the
    // parameters. The caller owns the result.
    std::unique_ptr<vyrAbstractProcessFeetDetection> clone(feet.clone());
    ASSERT_NE(clone.get(), &feet);
    EXPECT_STREQ(clone->metaObject()->className(), "vyrAbstractProcessFeetDetection");
    EXPECT_EQ(clone->getSynchronizer().getFrameNumber(), 77u);
    EXPECT_EQ(clone->getSpecificParameters(), feet.getSpecificParameters());

    struct Case
    {
        std::function<mroAbstractProcess*()> make;
        const char* identifier;
    };
    const Case cases[] = {
        {[] { return new vyrAbstractProcessFeetDetection; }, "vyrAbstractProcessFeetDetection"},
        {[] { return new vyrAbstractProcessGroundDetection; }, "vyrAbstractProcessGroundDetection"},
        {[] { return new vyrAbstractProcessJsonGenerator; }, "vyrAbstractProcessJsonGenerator"},
        {[] { return new vyrAbstractProcessMessageSender; }, "vyrAbstractProcessMessageSender"},
    };
    for (const Case& c : cases) {
        // Held through the toolkit's base type, so identifier and clone are reached by virtual
        // dispatch, as they would be for a process made by a factory.
        std::unique_ptr<mroAbstractProcess> process(c.make());
        std::unique_ptr<mroAbstractProcess> copy(process->clone());
        // Both identifier checks and the class name check depend on the clone, so a null one ends
        // the test here.
        ASSERT_TRUE(copy);
        EXPECT_EQ(process->identifier(), QString::fromLatin1(c.identifier));
        EXPECT_EQ(copy->identifier(), QString::fromLatin1(c.identifier));
        EXPECT_STREQ(copy->metaObject()->className(), c.identifier);
    }
}

TEST(ProcessFamilyCopies, CopyFromAnotherTypeWarnsAtLevel17AndStillCopiesTheToolkitPart)
{
    const QString warning = QStringLiteral("Other is not of same type than this, slicing is occuring.");
    struct Case
    {
        std::function<mroAbstractProcess*()> target;
        std::function<mroAbstractProcess*()> source;
    };
    // In each row the target and the source are sibling families, neither derived from the other.
    // Each of the four families appears once as target and once as source.
    const Case cases[] = {
        {[] { return new vyrAbstractProcessFeetDetection; }, [] { return new vyrAbstractProcessGroundDetection; }},
        {[] { return new vyrAbstractProcessGroundDetection; }, [] { return new vyrAbstractProcessFeetDetection; }},
        {[] { return new vyrAbstractProcessJsonGenerator; }, [] { return new vyrAbstractProcessMessageSender; }},
        {[] { return new vyrAbstractProcessMessageSender; }, [] { return new vyrAbstractProcessJsonGenerator; }},
    };
    for (const Case& c : cases) {
        // The two levels lie on either side of the threshold: the level 17 warning gets through at
        // 17 and is held back at 18. The copy itself must succeed in both cases.
        for (int loggerLevel : {17, 18}) {
            std::unique_ptr<mroAbstractProcess> target(c.target());
            std::unique_ptr<mroAbstractProcess> source(c.source());
            // Metadata belongs to the toolkit part that all processes share, so it must arrive
            // even though the family types differ.
            source->setMetaData(QStringLiteral("origin"), 5);
            LevelGuard level(loggerLevel);
            LogCapture log;
            target->copy(*source);
            SCOPED_TRACE(target->identifier().toStdString() + " level " + std::to_string(loggerLevel));
            EXPECT_EQ(target->metaData(QStringLiteral("origin")).toInt(), 5);
            // Counts the texts logged at level 17 alone, so messages at other levels do not
            // disturb the result.
            EXPECT_EQ(log.texts(17).size(), loggerLevel <= 17 ? 1 : 0);
            if (loggerLevel <= 17) {
                // Unlike first(), value(0) gives an empty string on an empty list, so a missing
                // warning fails the comparison without reading out of range.
                EXPECT_EQ(log.texts(17).value(0), warning);
            }
        }
    }

    // Same type: no warning; operator= goes through copy.
    vyrAbstractProcessMessageSender a, b;
    // Only the source carries the entry, so finding it in the target shows that the assignment
    // copied it.
    b.setMetaData(QStringLiteral("m"), 1);
    // Lets messages of every level from 0 up through, so the absence of a level 17 text is not
    // just the filter at work.
    LevelGuard level(0);
    LogCapture log;
    a = b;
    EXPECT_EQ(a.metaData(QStringLiteral("m")).toInt(), 1);
    EXPECT_TRUE(log.texts(17).isEmpty());
}

// ---------------------------------------------------------------------------
// Colour-chain families.

TEST(ProcessColourChain, AcquisitionImageSettersNeedAnImageObject)
{
    vyrAbstractProcessAcquisition acquisition;
    cv::Mat colour(2, 2, CV_8UC3, cv::Scalar(9, 9, 9));
    // No image object yet: nothing happens, nothing is dereferenced.
    acquisition.setImage(colour);
    acquisition.setDepth(colour);
    EXPECT_TRUE(acquisition.getImage().isNull());
    EXPECT_TRUE(acquisition.getDepth().isNull());

    // The getter returns the stored pointer by reference, so assigning to it installs the image
    // object that setImage needs.
    acquisition.getImage() = QSharedPointer<vyrDataImage>(new vyrDataImage);
    acquisition.setImage(colour);
    EXPECT_EQ(acquisition.getImage()->getImage().data, colour.data) << "the pixels are shared, not copied";
}

TEST(ProcessColourChain, BlobGenerationLimitsAndSharedInputs)
{
    vyrTestBlobsGeneration blobs;
    // These are the limits a new object starts with, read before the setters change them.
    EXPECT_EQ(blobs.fields()->minArea, 2000);
    EXPECT_EQ(blobs.fields()->minDimension, 50);
    blobs.setMinArea(10);
    blobs.setMinDimension(3);
    EXPECT_EQ(blobs.fields()->minArea, 10);
    EXPECT_EQ(blobs.fields()->minDimension, 3);

    vyrTestSegmentation segmentation;
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    segmentation.setAcquisitionImage(image);
    // The pixels are set after the image was handed over. Reading the value 4 through the process
    // works only because both sides hold the same vyrDataImage.
    image->setImage(cv::Mat(1, 1, CV_8UC1, cv::Scalar(4)));
    EXPECT_EQ(segmentation.acquisitionImage()->getImage().at<uchar>(0, 0), 4);
}

TEST(ProcessColourChain, ClassifierCopySharesInputsButHasNoObjects)
{
    vyrTestClassifier classifier;
    QSharedPointer<vyrAbstractDataCalibration> calibration(new vyrAbstractDataCalibration);
    QList<QSharedPointer<vyrDataBlob> > blobs{QSharedPointer<vyrDataBlob>(new vyrDataBlob)};
    classifier.setCalibration(calibration);
    classifier.setBlobs(blobs);
    // Appends through the returned reference, straight into the process's own list, as an
    // implementation would add its results.
    classifier.getPhysicalObjects().append(QSharedPointer<vyrDataPhysicalObject>(new vyrDataPhysicalObject));

    // The copy takes the calibration and the blob pointers, so both processes refer to the same
    // objects. Its result list starts empty, while the source keeps its one object.
    vyrTestClassifier copy(classifier);
    EXPECT_EQ(copy.fields()->calibration, calibration);
    ASSERT_EQ(copy.fields()->blobs.size(), 1);
    EXPECT_EQ(copy.fields()->blobs.first(), blobs.first());
    EXPECT_TRUE(copy.getPhysicalObjects().isEmpty());
    EXPECT_EQ(classifier.getPhysicalObjects().size(), 1);
}

// ---------------------------------------------------------------------------
// Event-recognition, group-tracker, re-acquisition and XML families.

TEST(ProcessEventRecognitionFamily, DefaultsAndSharedLists)
{
    vyrTestEventRecognition recognition;
    EXPECT_TRUE(recognition.getAllFramesEvents().empty());
    EXPECT_TRUE(recognition.getCurrentFrameEvents().empty());
    // Saving is on by default, although the file name is still empty.
    EXPECT_TRUE(recognition.getParamSaveXML1File());
    EXPECT_EQ(recognition.getParamXML1FileName(), "");
    EXPECT_EQ(recognition.generateEventListStorageStream(), "");
    EXPECT_EQ(recognition.generateEventListStreamToNotify(), "");

    std::list<QSharedPointer<const vyrDataActor> > actors{QSharedPointer<const vyrDataActor>(new vyrDataActor)};
    recognition.setActors(actors);
    // The second identical call shows that the list is replaced: appending would leave two actors
    // instead of one.
    recognition.setActors(actors);
    ASSERT_EQ(recognition.actors().size(), 1u);
    EXPECT_EQ(recognition.actors().front(), actors.front());
    // An empty list is a valid input and clears the stored one.
    recognition.setActors({});
    EXPECT_TRUE(recognition.actors().empty());

    QSharedPointer<vyrDataEvent> event(new vyrDataEvent);
    // Stored through the test class, in the place of a recognition step that found an event.
    recognition.addEvent(event);
    recognition.setActors(actors);
    // Unlike the classifier, this family copies its results too: the event comes along with the
    // actors.
    vyrTestEventRecognition copy(recognition);
    ASSERT_EQ(copy.getCurrentFrameEvents().size(), 1u);
    EXPECT_EQ(copy.getCurrentFrameEvents().front(), event);
    ASSERT_EQ(copy.actors().size(), 1u);
    EXPECT_EQ(copy.actors().front(), actors.front());
    // The elements are shared pointers to the same actors, but the lists holding them are
    // separate, so setActors on one process leaves the other alone.
    EXPECT_NE(&copy.actors(), &recognition.actors());
}

TEST(ProcessGroupTrackerFamily, StoresInputsAndCopiesAllFields)
{
    vyrTestGroupTracker tracker;
    QList<QSharedPointer<vyrDataActor> > actors{QSharedPointer<vyrDataActor>(new vyrDataActor)};
    QSharedPointer<vyrAbstractDataCalibration> calibration(new vyrAbstractDataCalibration);
    QSharedPointer<vyrDataImage> frame(new vyrDataImage);
    tracker.setActors(actors);
    tracker.setCalibration(calibration);
    tracker.setFrame(frame);
    tracker.setParameterFile("groups.txt");

    // Goes through the reference into the stored list, which grows from one to two. QList shares
    // its data until written to, so this append detaches the stored list and the caller's still
    // has one.
    tracker.getActors().append(QSharedPointer<vyrDataActor>(new vyrDataActor));
    EXPECT_EQ(tracker.getActors().size(), 2);
    EXPECT_EQ(actors.size(), 1) << "the caller's list is not the stored one";

    // Every stored field goes into the copy, including the actor appended after setActors, so it
    // has two.
    vyrTestGroupTracker copy(tracker);
    EXPECT_EQ(copy.fields()->calibration, calibration);
    EXPECT_EQ(copy.fields()->frame, frame);
    EXPECT_EQ(copy.fields()->actors.size(), 2);
    EXPECT_EQ(copy.fields()->parameterFile, "groups.txt");

    // A weak pointer watches the image without keeping it alive. The strong references are the
    // local one, the tracker's and the copy's, and each is dropped in turn; had either process
    // kept its own, the weak pointer would not become null.
    QWeakPointer<vyrDataImage> weak = frame;
    frame.reset();
    tracker.setFrame(QSharedPointer<vyrDataImage>());
    copy.setFrame(QSharedPointer<vyrDataImage>());
    EXPECT_TRUE(weak.isNull()) << "storing null releases the image held before";
}

TEST(ProcessReAcquisitionFamily, OutputListIsTheImplementationsAndCopyKeepsInputsOnly)
{
    vyrTestReAcquisition process;
    QList<QSharedPointer<vyrDataActor> > actors{QSharedPointer<vyrDataActor>(new vyrDataActor)};
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    process.setActors(actors);
    process.setImage(image);
    process.setMTSPath("/models");
    // setActors fills the input list and getActors reads the output list, so nothing shows up here
    // until an implementation writes its results.
    EXPECT_TRUE(process.getActors().isEmpty());

    // Plays the part of reacquire, which is a stub in the test class.
    process.fields()->outputActors = actors;
    // The image and the input actors are carried over. The path given to setMTSPath and the output
    // list are not, so a copy must be given its path again before it relies on one.
    vyrTestReAcquisition copy(process);
    EXPECT_EQ(copy.fields()->image, image);
    EXPECT_EQ(copy.fields()->actors, actors);
    EXPECT_TRUE(copy.fields()->mtsPath.empty());
    EXPECT_TRUE(copy.getActors().isEmpty());
    EXPECT_EQ(process.getActors(), actors);
}

TEST(ProcessXMLReaderWriterFamily, InputDocumentAndLists)
{
    // Removes the folder and the files in it when the test ends, and must therefore outlive every
    // setInputXML call below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("first.xml"));
    const QString second = dir.filePath(QStringLiteral("second.xml"));
    // The root tags differ, so the tag name alone tells which file was loaded last.
    for (const auto& file : {std::make_pair(first, QByteArray("<Drasmund><MobFrame/></Drasmund>")),
                             std::make_pair(second, QByteArray("<Other/>"))}) {
        // Declared inside the loop, so each file is flushed and closed before it is parsed.
        QFile out(file.first);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }

    vyrTestXMLReaderWriter process;
    EXPECT_TRUE(process.getActorList().isEmpty());
    // A file that cannot be opened leaves the document without a root element.
    process.setInputXML(dir.filePath(QStringLiteral("missing.xml")).toStdString());
    EXPECT_TRUE(process.fields()->inputDocument.documentElement().isNull());

    process.setInputXML(first.toStdString());
    EXPECT_EQ(process.fields()->inputDocument.documentElement().tagName(), QStringLiteral("Drasmund"));
    // Loading another file replaces the document held before.
    process.setInputXML(second.toStdString());
    EXPECT_EQ(process.fields()->inputDocument.documentElement().tagName(), QStringLiteral("Other"));

    // The path's bytes name the file as they are, beyond ASCII too.
    const QString accented = dir.filePath(QStringLiteral("premi\u00e8re \u00e9tape.xml"));
    {
        // The inner block closes the file, which puts its contents on disk before setInputXML
        // reads it.
        QFile out(accented);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<Accented/>");
    }
    // encodeName turns the name into the bytes that Qt itself uses for the file system, so the
    // std::string names the same file that QFile created.
    process.setInputXML(QFile::encodeName(accented).toStdString());
    EXPECT_EQ(process.fields()->inputDocument.documentElement().tagName(), QStringLiteral("Accented"));
    // Goes back to the second file, because the copy made below is expected to hold the root tag
    // Other.
    process.setInputXML(second.toStdString());

    process.setOutputXML("out.xml");
    process.applyXMLReader();
    // Taken by value between two runs. It keeps the first actor alive, so the second run's actor
    // cannot reuse its address and comparing the pointers is reliable.
    const QList<QSharedPointer<vyrDataActor> > earlier = process.getActorList();
    process.applyXMLReader();
    EXPECT_EQ(earlier.size(), 1);
    EXPECT_NE(earlier.first(), process.getActorList().first()) << "an earlier list keeps its actors";

    // The output path and the parsed document pass to the copy, but the actors read so far do not.
    vyrTestXMLReaderWriter copy(process);
    EXPECT_EQ(copy.fields()->outputXML, "out.xml");
    EXPECT_EQ(copy.fields()->inputDocument.documentElement().tagName(), QStringLiteral("Other"));
    EXPECT_TRUE(copy.getActorList().isEmpty());
}

#include "process_families_test.moc"
