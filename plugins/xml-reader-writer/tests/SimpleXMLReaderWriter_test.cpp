/*
 * Tests the XML reader-writer through its plugin and its abstract interface, without including the
 * concrete class. The helpers load the plugin, create processes by type name and build actors and
 * stamps with fixed values, so that expected texts can be written out as literals. The writer
 * tests compare whole files and the log entries of failures. The reader tests write a file into a
 * temporary folder, then set the input, set the synchronizer and apply the reader frame by frame,
 * checking identifiers, values and whether an actor is still the same object.
 */
#include "mroLogger.h"
#include "mroPlugin.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataPhysicalObject.h"

#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Used both to create the process and as the expected name in the registration test.
const QString Type = QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");

// The path of the plugin comes from the build as a macro. The result is null if loading fails,
// which the first test checks.
mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

std::unique_ptr<vyrAbstractProcessXMLReaderWriter> newProcess()
{
    // The plugin has to be loaded first, because loading is what brings the type into the factory.
    // The result is null if that fails, so the tests assert on it before use.
    return plugin() ? vyrTest::createProcess<vyrAbstractProcessXMLReaderWriter>(Type) : nullptr;
}

// Day and time are fixed; only the frame number and the milliseconds can differ, and the frame
// number is what the reader looks up.
CSynchronizer stamp(unsigned int frame, int ms = 42)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 5, ms)));
    s.setFrameNumber(frame);
    return s;
}

QSharedPointer<const vyrDataActor> actor(unsigned int id, cv::Rect box, cv::Point3f position = {},
                                         BoundingBox3D box3D = {}, const std::string& type = "PERSON")
{
    // Filled through a mutable pointer and returned as pointer to const, the element type that the
    // writer's list takes.
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(id);
    a->setType(type);
    a->setBoundingBox2D(box);
    a->setCurrentPosition(position);
    a->setBoundingBox3D(box3D);
    return a;
}

using Actors = std::list<QSharedPointer<const vyrDataActor> >;

// Binary mode keeps the line ends as written, so comparisons are exact to the byte. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string fileText(const QString& path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps order and duplicates, so a comparison also checks the order in which the mobiles were
// read.
std::vector<unsigned int> ids(const QList<QSharedPointer<vyrDataActor> >& actors)
{
    std::vector<unsigned int> out;
    for (const auto& a : actors)
        out.push_back(a->getIdent());
    return out;
}

} // namespace

TEST(SimpleXMLReaderWriterPlugin, RegistersItsProcessType)
{
    // Fatal, since the lines below dereference the pointer.
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriterPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_TRUE(plugin()->description().isEmpty());
    EXPECT_TRUE(plugin()->tags().isEmpty());
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessXMLReaderWriter"));
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->identifier(), Type);

    // A second registration fails, is reported, and initialize() still succeeds.
    const auto log = vyrTest::LogCapture::warnings();
    // Loading has already registered the type once, so this call is the second one and the factory
    // turns it down.
    EXPECT_TRUE(plugin()->initialize());
    // The full list is compared, so exactly one entry is expected; the spaces around the type name
    // are added by the log stream.
    EXPECT_EQ(log.texts(), QStringList{"Unable to register " + Type + " type"});
}

TEST(SimpleXMLReaderWriter, FrameTextOfOneActorIsExact)
{
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    BoundingBox3D box3D;
    // The x corners run backwards on purpose of the check: from 1 to 0.5 the text still has the
    // positive w3D 0.5. The y corners 2 and 4 give l3D 2, and equal z corners give h3D 0.
    box3D.x1 = 1;
    box3D.y1 = 2;
    box3D.z1 = 3;
    box3D.x2 = 0.5f;
    box3D.y2 = 4;
    box3D.z2 = 3;
    // Centre x is 100 + 41 / 2 = 120 in whole numbers and centre y is 50 + 60 = 110. In the text
    // "length" holds the box width 41 and "width" its height 120. The position 1234.5678 comes out
    // with six digits as 1234.57.
    const Actors actors{actor(3, cv::Rect(100, 50, 41, 120), cv::Point3f(1234.5678f, 0.5f, 0), box3D)};
    const std::string expected =
        "<MobFrame timeYear=\"2026\" timeDay=\"14\" timeMonth=\"12\" timeMs=\"42\" timeMin=\"30\" frameID=\"17\" "
        "timeHour=\"8\" timeSec=\"5\" nbMobiles=\"1\">\n"
        "<Mobile mobileID=\"3\" confidence=\"1.00\" subType=\"0\" type=\"PERSON\">\n"
        "<TimeStart timeYear=\"2026\" timeDay=\"14\" timeMonth=\"12\" timeMs=\"42\" timeMin=\"30\" frameID=\"17\" "
        "timeHour=\"8\" timeSec=\"5\" />\n"
        "<Track numParent=\"1\">\n"
        "<ParentMobile mobileID=\"3\" confidence=\"1.00\" timeYear=\"2026\" timeDay=\"14\" timeMonth=\"12\" "
        "timeMs=\"42\" timeMin=\"30\" frameID=\"17\" timeHour=\"8\" timeSec=\"5\" />\n"
        "</Track> \n"
        "<Blob>\n"
        "<CameraViews>\n"
        "<Info2D ySpeed=\"0\" timeDay=\"14\" timeHour=\"8\" yCenter=\"110\" xSpeed=\"0\" timeMonth=\"12\" "
        "timeSec=\"5\" timeMin=\"30\" yCog=\"110\" timeYear=\"2026\" frameID=\"17\" width=\"120\" nbMovPix=\"0\" "
        "orientation=\"0\" xCog=\"120\" xCenter=\"120\" camID=\"0\" length=\"41\" timeMs=\"42\" />\n"
        "</CameraViews>\n"
        "<Info3D w3D=\"0.5\" zSpeed=\"0\" x=\"1234.57\" ySpeed=\"0\" y=\"0.5\" h3D=\"0\" xSpeed=\"0\" z=\"0\" "
        "l3D=\"2\" orientation=\"0\" />\n"
        "<Uncertainty3D m31=\"0\" m21=\"0\" m32=\"0\" m11=\"0\" m22=\"0\" m33=\"0\" m12=\"0\" m23=\"0\" m13=\"0\" />\n"
        "<Properties>\n"
        "<Proper value=\"PERSON\" name=\"Type\" />\n"
        "</Properties>\n"
        "</Blob>\n"
        "</Mobile>\n"
        "</MobFrame>\n";
    EXPECT_EQ(process->getFrameDataAsXML(actors, stamp(17)), expected);
    // Without actors the frame is one self-closing element, so an empty frame still leaves its
    // number and time in the file.
    EXPECT_EQ(process->getFrameDataAsXML({}, stamp(17)),
              "<MobFrame timeYear=\"2026\" timeDay=\"14\" timeMonth=\"12\" timeMs=\"42\" timeMin=\"30\" "
              "frameID=\"17\" timeHour=\"8\" timeSec=\"5\" nbMobiles=\"0\" />\n");
}

TEST(SimpleXMLReaderWriter, FileHoldsRootLinesAroundTheFramesOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("actors.xml");
    auto process = newProcess();
    ASSERT_NE(process, nullptr);
    process->setOutputXML(path.toStdString());
    const Actors two{actor(1, cv::Rect(1, 2, 3, 4)), actor(2, cv::Rect(5, 6, 7, 8))};

    EXPECT_TRUE(process->writeFrameDataIntoXML(two, stamp(1)));
    // An empty list is a frame like another and has to be appended too.
    EXPECT_TRUE(process->writeFrameDataIntoXML({}, stamp(2)));
    process->closeXMLFile();
    // The second close must add nothing; a repeated end line would show in the comparison below.
    process->closeXMLFile();
    // The expected text is built after closing, which works because getFrameDataAsXML() does not
    // depend on the state of the file.
    EXPECT_EQ(fileText(path), "<Drasmund>\n" + process->getFrameDataAsXML(two, stamp(1)) +
                                  process->getFrameDataAsXML({}, stamp(2)) + "</Drasmund>\n");

    // Nothing follows the root end line.
    const auto log = vyrTest::LogCapture::warnings();
    // The capture starts after the good writes, so the single entry counted below belongs to this
    // refused frame.
    EXPECT_FALSE(process->writeFrameDataIntoXML(two, stamp(3)));
    EXPECT_EQ(log.entries.size(), 1u);
    // The root end line is 12 characters long with its line break.
    EXPECT_EQ(fileText(path).substr(fileText(path).size() - 12), "</Drasmund>\n");
}

TEST(SimpleXMLReaderWriter, OutputFailuresAreReportedAndTheFileStillStartsWithItsRoot)
{
    QTemporaryDir dir;
    const Actors one{actor(1, cv::Rect(1, 2, 3, 4))};

    // No output path, then a folder that does not exist, then a good path.
    {
        auto process = newProcess();
        ASSERT_NE(process, nullptr);
        const auto log = vyrTest::LogCapture::warnings();
        process->closeXMLFile(); // no output file: nothing to close, nothing to say
        EXPECT_TRUE(log.entries.empty());
        // The empty path is tried as a file and fails to open, which also starts the run of
        // failures whose first entry is checked below.
        EXPECT_FALSE(process->writeFrameDataIntoXML(one, stamp(1)));
        // Nothing was written yet, so the changed path makes the process drop its failed file
        // object and try this one.
        process->setOutputXML(dir.filePath("missing/actors.xml").toStdString());
        EXPECT_FALSE(process->writeFrameDataIntoXML(one, stamp(2)));
        // Only the first entry is examined; the second failure belongs to the same run.
        ASSERT_FALSE(log.entries.empty());
        EXPECT_TRUE(log.entries[0].second.startsWith("Unable to open the mobile-object XML file"))
            << log.entries[0].second.toStdString();

        const QString path = dir.filePath("actors.xml");
        process->setOutputXML(path.toStdString());
        // The same process recovers once the path is good. The frames that failed are not kept:
        // the file holds frame 3 alone, after its root start line.
        EXPECT_TRUE(process->writeFrameDataIntoXML(one, stamp(3)));
        process->closeXMLFile();
        EXPECT_EQ(fileText(path), "<Drasmund>\n" + process->getFrameDataAsXML(one, stamp(3)) + "</Drasmund>\n");
    }
    // A device that accepts the open and refuses the bytes.
    if (QFile::exists("/dev/full")) {
        auto process = newProcess();
        ASSERT_NE(process, nullptr);
        process->setOutputXML("/dev/full");
        const auto log = vyrTest::LogCapture::warnings();
        EXPECT_FALSE(process->writeFrameDataIntoXML(one, stamp(1)));
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_TRUE(log.entries[0].second.startsWith("Unable to write the mobile-object XML file"))
            << log.entries[0].second.toStdString();
    }
    // Closing a process that wrote nothing leaves a well-formed empty file.
    {
        const QString path = dir.filePath("empty.xml");
        auto process = newProcess();
        ASSERT_NE(process, nullptr);
        process->setOutputXML(path.toStdString());
        // No frame was written and the path is free, so closing creates the file with just the two
        // root lines.
        process->closeXMLFile();
        // A second close finds the process closed and leaves the file alone.
        process->closeXMLFile();
        EXPECT_EQ(fileText(path), "<Drasmund>\n</Drasmund>\n");
    }
    // A file of an earlier run that this process never wrote to is left
    // byte for byte, whether it ended cleanly or not.
    const std::vector<std::string> earlierFiles = {
        "<Drasmund>\n<MobFrame frameID=\"1\" nbMobiles=\"0\" />\n</Drasmund>\n",
        "<Drasmund>\n<MobFrame frameID=\"1\" nbMobiles=\"0\" />\n"};
    // The first text has its root end line and the second lacks it; neither may be completed or
    // replaced.
    for (const std::string& earlier : earlierFiles) {
        // Both rounds use the same path, so the file is truncated and filled anew before each
        // process is made.
        const QString path = dir.filePath("earlier.xml");
        {
            // The inner scope closes the file, so its bytes are on disk before the process looks
            // at the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(earlier.data(), qint64(earlier.size()));
        }
        auto process = newProcess();
        ASSERT_NE(process, nullptr);
        process->setOutputXML(path.toStdString());
        // The process wrote no frame, so it may only create an absent file; here the path is
        // taken.
        process->closeXMLFile();
        EXPECT_EQ(fileText(path), earlier);
        // Closing again must not change the outcome either.
        process->closeXMLFile();
        EXPECT_EQ(fileText(path), earlier);
    }
}

TEST(SimpleXMLReaderWriter, ReaderRebuildsActorsFrameByFrame)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("actors.xml");
    BoundingBox3D box3D;
    // Chosen so that the corners differ from the position used below. The extents are 0.5 in x, 2
    // in y and 1.75 in z, and only these survive in the file.
    box3D.x1 = 2;
    box3D.y1 = 1;
    box3D.z1 = 0;
    box3D.x2 = 1.5f;
    box3D.y2 = 3;
    box3D.z2 = 1.75f;
    {
        auto writer = newProcess();
        ASSERT_NE(writer, nullptr);
        writer->setOutputXML(path.toStdString());
        // Actor 6 gets an empty type, to show that an empty type attribute comes back empty and is
        // not replaced by a default.
        writer->writeFrameDataIntoXML({actor(5, cv::Rect(10, 20, 30, 40), cv::Point3f(1, 2, 3), box3D),
                                       actor(6, cv::Rect(0, 0, 8, 9), {}, {}, "")},
                                      stamp(1));
        writer->writeFrameDataIntoXML({actor(6, cv::Rect(1, 1, 8, 9)), actor(7, cv::Rect(2, 2, 2, 2))}, stamp(2));
        // Actor 5 is missing in frame 2 and returns here, which is what the checks on object
        // identity need.
        writer->writeFrameDataIntoXML({actor(5, cv::Rect(11, 21, 30, 40)), actor(6, cv::Rect(3, 3, 8, 9))},
                                      stamp(3));
        writer->closeXMLFile();
    }
    auto reader = newProcess();
    ASSERT_NE(reader, nullptr);
    // The document is set once; after that the synchronizer alone selects the frame.
    reader->setInputXML(path.toStdString());

    reader->setSynchronizer(stamp(1));
    reader->applyXMLReader();
    // Holding this list keeps its actors alive. A later new actor therefore cannot get the address
    // of an old one, which makes the pointer comparisons below reliable.
    const QList<QSharedPointer<vyrDataActor> > frame1 = reader->getActorList();
    ASSERT_EQ(ids(frame1), (std::vector<unsigned int>{5, 6}));
    const vyrDataActor& a = *frame1[0];
    EXPECT_EQ(a.getType(), "PERSON");
    EXPECT_EQ(frame1[1]->getType(), "");
    EXPECT_EQ(a.getBoundingBox2D(), cv::Rect(10, 20, 30, 40));
    EXPECT_EQ(a.getCurrentPosition(), cv::Point3f(1, 2, 3));
    const BoundingBox3D back = a.getBoundingBox3D();
    // The box starts at the position (1, 2, 3), not at the written corner (2, 1, 0). Adding the
    // extents gives 1.5, 4 and 4.75.
    EXPECT_EQ(std::vector<float>({back.x1, back.y1, back.z1, back.x2, back.y2, back.z2}),
              std::vector<float>({1, 2, 3, 1.5f, 4, 4.75f}));
    const Information3D info = a.getInformation3D();
    // Height is the z extent, width the x extent and depth the y extent.
    EXPECT_EQ(std::vector<float>({info.getHeight(), info.getWidth(), info.getDepth()}),
              std::vector<float>({1.75f, 0.5f, 2}));
    EXPECT_EQ(info.getPosition(), cv::Point3f(1, 2, 3));
    // The reader sets the current position but builds no trajectory.
    EXPECT_TRUE(a.getTrajectory().empty());

    const QList<QSharedPointer<vyrDataPhysicalObject> > objects1 = reader->getPhysicalObjectList();
    ASSERT_EQ(objects1.size(), 2);
    // Object identifiers start at 0 for a new reader and have nothing to do with the mobile
    // identifiers 5 and 6.
    EXPECT_EQ(objects1[0]->getId(), 0);
    EXPECT_EQ(objects1[0]->getType(), "PERSON");
    EXPECT_EQ(objects1[0]->getBoundingBox2D(), cv::Rect(10, 20, 30, 40));

    // Actor 6 is continued as the same object; 5 is dropped in frame 2 and
    // comes back as a new object in frame 3.
    reader->setSynchronizer(stamp(2));
    reader->applyXMLReader();
    const QList<QSharedPointer<vyrDataActor> > frame2 = reader->getActorList();
    ASSERT_EQ(ids(frame2), (std::vector<unsigned int>{6, 7}));
    // Compares addresses: the actor is the same object, so the new box checked next is visible
    // through frame1[1] as well.
    EXPECT_EQ(frame2[0].data(), frame1[1].data());
    EXPECT_EQ(frame2[0]->getBoundingBox2D(), cv::Rect(1, 1, 8, 9));

    reader->setSynchronizer(stamp(3));
    reader->applyXMLReader();
    const QList<QSharedPointer<vyrDataActor> > frame3 = reader->getActorList();
    ASSERT_EQ(ids(frame3), (std::vector<unsigned int>{5, 6}));
    // Matching looks back one frame only, so the gap in frame 2 is enough to end actor 5.
    EXPECT_NE(frame3[0].data(), frame1[0].data());
    // Actor 6 was present in all three frames and is still the object from frame 1.
    EXPECT_EQ(frame3[1].data(), frame1[1].data());
    // The list handed out before keeps its actors.
    EXPECT_EQ(frame1[0]->getBoundingBox2D(), cv::Rect(10, 20, 30, 40));

    // Object identifiers count every Mobile read: 0 to 5 over three frames.
    const QList<QSharedPointer<vyrDataPhysicalObject> > objects3 = reader->getPhysicalObjectList();
    ASSERT_EQ(objects3.size(), 2);
    // Two objects in each of frames 1 and 2 used up 0 to 3.
    EXPECT_EQ(objects3[0]->getId(), 4);
    EXPECT_EQ(objects3[1]->getId(), 5);

    // A frame that is not in the file empties both lists.
    reader->setSynchronizer(stamp(9));
    // The lists are cleared before the lookup, so nothing of frame 3 remains.
    reader->applyXMLReader();
    EXPECT_TRUE(reader->getActorList().isEmpty());
    EXPECT_TRUE(reader->getPhysicalObjectList().isEmpty());
}

TEST(SimpleXMLReaderWriter, FileOfACrashedRunIsReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("crashed.xml");
    {
        auto writer = newProcess();
        ASSERT_NE(writer, nullptr);
        writer->setOutputXML(path.toStdString());
        writer->writeFrameDataIntoXML({actor(1, cv::Rect(1, 1, 2, 2))}, stamp(1));
        writer->writeFrameDataIntoXML({actor(1, cv::Rect(2, 2, 2, 2)), actor(2, cv::Rect(3, 3, 2, 2))}, stamp(2));
        // No closeXMLFile(): the run ended without it.
    }
    // Destroying the writer does not end the file. Without this check the test could pass on a
    // complete file and prove nothing.
    ASSERT_EQ(fileText(path).find("</Drasmund>"), std::string::npos);
    auto reader = newProcess();
    ASSERT_NE(reader, nullptr);
    // The missing end line is made up for when the input is set, and the whole frames before it
    // stay readable.
    reader->setInputXML(path.toStdString());
    reader->setSynchronizer(stamp(1));
    reader->applyXMLReader();
    EXPECT_EQ(ids(reader->getActorList()), std::vector<unsigned int>{1});
    reader->setSynchronizer(stamp(2));
    reader->applyXMLReader();
    // Both mobiles of the last frame are there, so the cut costs no frame that was fully written.
    EXPECT_EQ(ids(reader->getActorList()), (std::vector<unsigned int>{1, 2}));
}

// The identifiers read for frames 1 to 4 of a file holding `text`, and the
// warnings and errors logged while it was given to the reader.
struct Replayed
{
    std::vector<std::vector<unsigned int> > frames;
    QStringList log;
};

// A null text means that no file is made, which serves the case of a missing file; an empty text
// makes an empty file.
Replayed replay(const QString& path, const std::string* text)
{
    if (text) {
        // The stream closes at the end of this scope, before the reader opens the path.
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << *text;
    }
    Replayed result;
    auto reader = newProcess();
    // Returns without frames, so the caller's comparison fails instead of the process being
    // dereferenced.
    if (!reader)
        return result;
    {
        // The capture covers setInputXML() only. What applyXMLReader() logs about an input without
        // a document falls outside it and does not count.
        const auto log = vyrTest::LogCapture::warnings();
        reader->setInputXML(path.toStdString());
        result.log = log.texts();
    }
    // Goes one frame past the three that the test files hold, so that a number without a frame is
    // tried as well.
    for (unsigned int frame = 1; frame <= 4; ++frame) {
        reader->setSynchronizer(stamp(frame));
        reader->applyXMLReader();
        result.frames.push_back(ids(reader->getActorList()));
    }
    return result;
}

TEST(SimpleXMLReaderWriter, DamagedInputFilesAreReportedWithTheirNameAndWhatIsLeftIsRead)
{
    QTemporaryDir dir;
    // Three frames of one mobile each (identifiers 1, 2, 3), as written.
    std::string frames[3];
    {
        // This writer only formats text; it gets no output path and makes no file.
        auto writer = newProcess();
        ASSERT_NE(writer, nullptr);
        // The mobile identifier equals the frame number, so the expected lists show directly which
        // frames were read.
        for (unsigned int f = 1; f <= 3; ++f)
            frames[f - 1] = writer->getFrameDataAsXML({actor(f, cv::Rect(f, f, 4, 4))}, stamp(f));
    }
    const std::string whole = "<Drasmund>\n" + frames[0] + frames[1] + frames[2] + "</Drasmund>\n";
    // nested(2) gives two opening tags followed by two closing tags, so the text is well formed
    // and only its depth is out of the ordinary.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<MobFrame>";
        for (int i = 0; i < depth; ++i)
            text += "</MobFrame>";
        return text;
    };
    const std::vector<unsigned int> none;
    // One entry for each of the frames 1 to 4; the fourth is empty in all of the cases.
    const std::vector<std::vector<unsigned int> > all{{1}, {2}, {3}, none};
    const std::vector<std::vector<unsigned int> > firstTwo{{1}, {2}, none, none};
    const std::vector<std::vector<unsigned int> > nothing{none, none, none, none};
    struct Case
    {
        const char* what;
        bool exists;
        std::string text;
        std::vector<std::vector<unsigned int> > frames;
        QString message; // what the one log entry says after the file's name; empty: no entry
    };
    const Case cases[] = {
        {"a whole file", true, whole, all, QString()},
        {"comments and text between frames", true,
         "<Drasmund>\n" + frames[0] + "<!-- restarted -->\n" + frames[1] + "stray text\n" + frames[2] + "</Drasmund>\n",
         all, QString()},
        {"a file cut inside its third frame", true, "<Drasmund>\n" + frames[0] + frames[1] + frames[2].substr(0, 700),
         firstTwo, QStringLiteral("ends inside frame 3 at line 46, column ")},
        {"a file without its root end line", true, "<Drasmund>\n" + frames[0] + frames[1], firstTwo,
         QStringLiteral("ends at line 38, column 0 without its root end line")},
        {"a missing file", false, std::string(), nothing, QStringLiteral("cannot be opened")},
        {"an empty file", true, std::string(), nothing, QStringLiteral("is empty")},
        {"a file of white space", true, "\n  \n", nothing, QStringLiteral("is empty")},
        {"a file that is not XML", true, "garbage", nothing,
         QStringLiteral("cannot be parsed: error occurred while parsing element at line 1, column 1")},
        // The DOM parser would overflow its stack on it.
        {"a file nested 50,000 levels deep", true, "<Drasmund>\n" + frames[0] + nested(50000) + "</Drasmund>\n",
         nothing, QStringLiteral("is nested deeper than 100 levels; not read")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A path of its own for each case keeps the missing file missing and makes the name in the
        // message distinct.
        const QString path = dir.filePath(QStringLiteral("input%1.xml").arg(++n));
        const Replayed r = replay(path, c.exists ? &c.text : nullptr);
        EXPECT_EQ(r.frames, c.frames);
        // An empty message stands for a readable file, which must not log anything.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(r.log.isEmpty()) << r.log.join('\n').toStdString();
            continue;
        }
        // Fatal, because the next check reads the first entry.
        ASSERT_EQ(r.log.size(), 1) << r.log.join('\n').toStdString();
        const QString named = QStringLiteral("The mobile-object XML file \"%1\" ").arg(path);
        // Only the beginning is compared, so a column number or further detail after it is left
        // open.
        EXPECT_TRUE(r.log[0].startsWith(named + c.message)) << r.log[0].toStdString();
    }
}

TEST(SimpleXMLReaderWriter, AnotherInputFileIsReadFromItsOwnFrames)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.xml"), second = dir.filePath("second.xml");
    // Both files hold frame 1 but with different mobiles, 4 and 9, so a reading from the wrong
    // file shows at once.
    for (const auto& file : {std::make_pair(first, 4u), std::make_pair(second, 9u)}) {
        auto writer = newProcess();
        ASSERT_NE(writer, nullptr);
        writer->setOutputXML(file.first.toStdString());
        writer->writeFrameDataIntoXML({actor(file.second, cv::Rect(1, 1, 2, 2))}, stamp(1));
        writer->closeXMLFile();
    }
    auto reader = newProcess();
    ASSERT_NE(reader, nullptr);
    // Set before the input file this time; the synchronizer is kept when the input changes and
    // serves both readings.
    reader->setSynchronizer(stamp(1));
    reader->setInputXML(first.toStdString());
    reader->applyXMLReader();
    EXPECT_EQ(ids(reader->getActorList()), std::vector<unsigned int>{4});
    reader->setInputXML(second.toStdString());
    // The frame number is unchanged, so only rebuilding the frame index for the new document can
    // give 9 here. An index kept from the first file would give 4 again.
    reader->applyXMLReader();
    EXPECT_EQ(ids(reader->getActorList()), std::vector<unsigned int>{9});
}

TEST(SimpleXMLReaderWriter, InputWithoutDocumentIsReportedOnce)
{
    auto reader = newProcess();
    ASSERT_NE(reader, nullptr);
    // Comes before the capture, so a message about opening the file is not among the entries
    // counted at the end.
    reader->setInputXML("/nonexistent/vyr/actors.xml");
    const auto log = vyrTest::LogCapture::warnings();
    // Three readings of the same absent document must give one entry, not one per frame.
    for (unsigned int frame = 1; frame <= 3; ++frame) {
        reader->setSynchronizer(stamp(frame));
        // The return value is false for successful readings too; the empty list is the telling
        // check.
        EXPECT_FALSE(reader->applyXMLReader());
        EXPECT_TRUE(reader->getActorList().isEmpty());
    }
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST(SimpleXMLReaderWriter, RepeatedFramesAndIdentifiersFollowThePreviousActors)
{
    // Frame 1 holds mobile 4; frame 2 occurs twice and holds 4 and 8 in each,
    // the second 8 without a type.
    const auto mobile = [](int id, const char* typeAttribute) {
        return "<Mobile mobileID=\"" + std::to_string(id) + "\"" + typeAttribute +
               "><Blob><CameraViews><Info2D xCenter=\"20\" yCenter=\"20\" length=\"10\" width=\"10\"/>"
               "</CameraViews><Info3D x=\"1\" y=\"2\" z=\"3\"/></Blob></Mobile>\n";
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("repeated.xml");
    // The stream is a temporary that ends with this statement, so the file is closed before the
    // reader opens it.
    std::ofstream(path.toStdString()) << "<Drasmund>\n<MobFrame frameID=\"1\">\n" << mobile(4, " type=\"PERSON\"")
                                      << "</MobFrame>\n<MobFrame frameID=\"2\">\n" << mobile(4, " type=\"PERSON\"")
                                      << mobile(8, " type=\"CHAIR\"") << "</MobFrame>\n<MobFrame frameID=\"2\">\n"
                                      << mobile(4, " type=\"PERSON\"") << mobile(8, "") << "</MobFrame>\n</Drasmund>\n";
    auto reader = newProcess();
    ASSERT_NE(reader, nullptr);
    reader->setInputXML(path.toStdString());
    reader->setSynchronizer(stamp(1));
    reader->applyXMLReader();
    const QList<QSharedPointer<vyrDataActor> > frame1 = reader->getActorList();
    // Reading frame 1 first is what makes 4 a known identifier for the next frame.
    ASSERT_EQ(ids(frame1), std::vector<unsigned int>{4});

    reader->setSynchronizer(stamp(2));
    reader->applyXMLReader();
    const QList<QSharedPointer<vyrDataActor> > frame2 = reader->getActorList();
    // Both elements numbered 2 are read as one frame, their mobiles following in file order.
    ASSERT_EQ(ids(frame2), (std::vector<unsigned int>{4, 8, 4, 8}));
    // 4 was there before: the same actor, twice. 8 was not: two new actors.
    EXPECT_EQ(frame2[0].data(), frame1[0].data());
    // The pointer is in the list twice, so the values set last apply to both entries.
    EXPECT_EQ(frame2[2].data(), frame1[0].data());
    // The second 8 does not find the first, because the search covers the actors of frame 1 only.
    EXPECT_NE(frame2[1].data(), frame2[3].data());
    EXPECT_EQ(frame2[1]->getType(), "CHAIR");
    // A missing type attribute gives this default, unlike the attribute that is present but empty
    // in the earlier test.
    EXPECT_EQ(frame2[3]->getType(), "PERSON_DEFAULT");

    const QList<QSharedPointer<vyrDataPhysicalObject> > objects = reader->getPhysicalObjectList();
    ASSERT_EQ(objects.size(), 4);
    // Frame 1 used up identifier 0, so the four objects here have 1 to 4; a repeated mobile still
    // gets an object of its own.
    EXPECT_EQ(objects[0]->getId(), 1);
    EXPECT_EQ(objects[3]->getId(), 4);
    EXPECT_EQ(objects[3]->getType(), "PERSON_DEFAULT");
    // The corner comes back from centre and size: 20 - 10 / 2 = 15 in both directions.
    EXPECT_EQ(objects[3]->getBoundingBox2D(), cv::Rect(15, 15, 10, 10));
}
