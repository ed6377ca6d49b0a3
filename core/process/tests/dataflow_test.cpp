/*
 * Tests how frames of data objects are written to disk and read back, through two outputs: an
 * index in XML and the binary record file "dataflow.dat". The fixture gives each test an empty
 * working directory and collects Qt's messages, which many tests check along with return values
 * and file contents. Helpers build expected bytes by hand, make stamped frames and own the raw
 * pointers the readers return. The three suites share this fixture under different names and cover
 * single records, the frame writer and the frame reader, including damaged files and failing
 * writes.
 */
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrAbstractProcessDataReader.h"
#include "vyrAbstractProcessDataWriter.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "TerminalInput.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using vyrTest::TerminalInput;

namespace {

// Global because a Qt message handler is a plain function without a context argument; SetUp clears
// it for the next test.
QStringList g_messages;

void collectMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}

// Each test runs in its own empty working directory, where the record file
// "dataflow.dat" lands, with Qt's debug output collected.
class DataFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before the change of directory, as TearDown returns to it.
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // Cleared before the handler goes in, so a test sees only messages of its own.
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(collectMessage);
    }
    void TearDown() override
    {
        // Puts the earlier handler back, so that messages after the test no longer land in
        // g_messages.
        qInstallMessageHandler(m_previousHandler);
        // Leaves the temporary directory before m_dir, destroyed with the fixture, deletes it.
        QDir::setCurrent(m_previousDir);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_previousDir;
    QtMessageHandler m_previousHandler = nullptr;
};

// A file that cannot be opened reads as empty, so a caller that needs real content has to check
// for that itself.
QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because a fatal gtest assertion needs it; a failure here ends this helper but not
// the calling test.
void writeAll(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Big-endian parts of the record format.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    // The shifts run 24, 16, 8, 0, most significant byte first: 19 becomes 00 00 00 13 in hex.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// The length prefix counts bytes, not characters, and the text follows as big-endian UTF-16: "b"
// becomes 00 00 00 02 00 62 in hex.
QByteArray string(const QString& text)
{
    QByteArray bytes = u32(quint32(text.size() * 2));
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Takes the corners, not a size: QRect(1, 2, 3, 4) is passed as 1, 2, 3, 5, since Qt's right and
// bottom are x + width - 1 and y + height - 1.
QByteArray rectValue(int x1, int y1, int x2, int y2)
{
    // QVariant: type 19 (QRect), null flag 0, then the four corners.
    return u32(19) + QByteArray(1, '\0') + u32(quint32(x1)) + u32(quint32(y1)) + u32(quint32(x2)) + u32(quint32(y2));
}

// The index text with the attributes of every element in name order, as
// attribute order carries no meaning.
QString canonical(const QByteArray& text)
{
    // Matches a line that holds one opening or self-closing tag and nothing else after its
    // indentation. Other lines pass through unchanged, so differences in layout still show.
    static const QRegularExpression tag(QStringLiteral("^(\\s*<[A-Za-z]+)((?:\\s+[A-Za-z]+=\"[^\"]*\")*)(/?>)$"));
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z]+)=\"([^\"]*)\""));
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const QRegularExpressionMatch m = tag.match(line);
        if (!m.hasMatch())
            continue;
        QStringList attributes;
        auto it = attribute.globalMatch(m.captured(2));
        while (it.hasNext())
            attributes << it.next().captured(0);
        // Sorting whole name="value" pieces gives one fixed order: b="1" a="2" becomes a="2"
        // b="1".
        std::sort(attributes.begin(), attributes.end());
        line = m.captured(1) + (attributes.isEmpty() ? QString() : QStringLiteral(" ") + attributes.join(QLatin1Char(' ')))
               + m.captured(3);
    }
    return lines.join(QLatin1Char('\n'));
}

// Date, hour, minute and second are fixed; tests tell frames apart by frame number and, where it
// matters, by milliseconds.
CSynchronizer stamp(unsigned int frame, int msec)
{
    CSynchronizer s;
    s.setDateTime(QDateTime(QDate(2013, 6, 14), QTime(9, 5, 3, msec)));
    s.setFrameNumber(frame);
    return s;
}

// Sets only the Qt form of the bounding box, which is the value the records carry.
QSharedPointer<vyrAbstractData> blob(const QRect& box)
{
    auto* b = new vyrDataBlob;
    b->setBoundingBox2D_qt(box);
    return QSharedPointer<vyrAbstractData>(b);
}

QSharedPointer<vyrAbstractData> image()
{
    return QSharedPointer<vyrAbstractData>(new vyrDataImage);
}

// The writer as the implementations build it: without the console prompt.
class TestDataFlowWriter : public vyrAbstractProcessDataFlowWriter
{
public:
    TestDataFlowWriter() : vyrAbstractProcessDataFlowWriter(new vyrAbstractProcessDataFlowWriterPrivate) {}
};

// The stamp and the objects must be in place before writeDataFlow, which writes whatever was set
// last. The result is the writer's own, so callers can expect failure as well as success.
bool writeFrame(vyrAbstractProcessDataFlowWriter& writer, unsigned int frame, int msec,
                const QList<QSharedPointer<vyrAbstractData> >& objects)
{
    writer.setSynchronizer(stamp(frame, msec));
    writer.setDataFlow(objects);
    return writer.writeDataFlow();
}

// The index of frames 7 and 8, each with a blob 10 20 30 40 and an image,
// with the attributes of every element in name order.
QByteArray goldenIndex()
{
    // Located through VYR_SOURCE_DIR because the tests run in a temporary working directory, from
    // which a relative path would not lead to the source tree.
    return readAll(QStringLiteral(VYR_SOURCE_DIR "/core/process/tests/golden/index_two_frames.xml"));
}

// The golden index up to the end of its first frame.
QString goldenFirstFrame()
{
    const QString golden = QString::fromUtf8(goldenIndex());
    // The added 10 is the length of the searched text: one space, eight characters of closing tag
    // and the newline. The cut thus falls right after the first frame, and the root is closed
    // again by hand.
    const int end = golden.indexOf(QStringLiteral(" </Frame>\n")) + 10;
    return golden.left(end) + QStringLiteral("</DataFlow>\n");
}

// Owns the raw pointers a reader hands out and deletes them when the test leaves the scope, also
// after a failed assertion. Null elements do no harm, as deleting null does nothing. Two instances
// must not hold the same pointers.
struct Objects
{
    QList<vyrAbstractData*> list;
    ~Objects() { qDeleteAll(list); }
};

// Null or an object that is no blob gives a box no test expects, so a wrong type fails the
// comparison instead of crashing on a null pointer.
QRect boxOf(vyrAbstractData* data)
{
    auto* b = qobject_cast<vyrDataBlob*>(data);
    return b ? b->getBoundingBox2D_qt() : QRect(-100, -100, 1, 1);
}

// Makes a directory refuse new files for the scope, even for root (through
// the immutable flag where the file system has it).
class ReadOnlyDirectory
{
public:
    explicit ReadOnlyDirectory(const QString& dir) : m_dir(QFile::encodeName(dir))
    {
        // Without root rights, taking away the write permission is enough. Root is not bound by
        // permission bits, hence the flag used below.
        if (::geteuid() != 0) {
            m_active = ::chmod(m_dir.constData(), 0555) == 0;
            m_chmod = true;
            return;
        }
        // The descriptor stays open for the object's lifetime, since the destructor needs it to
        // clear the flag again.
        m_fd = ::open(m_dir.constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Stays false when the file system refuses the flag; the test then skips itself
            // through active().
            m_active = ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    // Undoes just the change that took effect. Without this the temporary directory could not be
    // emptied and removed.
    ~ReadOnlyDirectory()
    {
        if (m_active && m_chmod)
            ::chmod(m_dir.constData(), 0755);
        if (m_active && !m_chmod) {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            // The flags are read again and a single bit is cleared, so the directory's other flags
            // survive.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Has to be checked before relying on the directory refusing files.
    bool active() const { return m_active; }

private:
    QByteArray m_dir;
    int m_fd = -1;
    bool m_active = false;
    // Tells the destructor which of the two methods to undo.
    bool m_chmod = false;
};

} // namespace

// ---------------------------------------------------------------------------
// Data records: the "Data" element and the binary record file.

using ProcessDataRecords = DataFlowTest;

// Pins the record format down to the byte. Three records go into one file through one writer,
// which shows that each write appends to those before it.
TEST_F(ProcessDataRecords, BinaryRecordsAreByteExact)
{
    vyrAbstractProcessDataWriter writer;
    writer.setData(blob(QRect(QPoint(10, 20), QPoint(39, 59))));
    ASSERT_TRUE(writer.writeDataBin());
    writer.setData(image());
    ASSERT_TRUE(writer.writeDataBin());
    QSharedPointer<vyrAbstractData> twoEntries(new vyrDataBlob);
    // The map holds "a" before "b", yet the expected record has "b" first.
    QVariantMap map{{"a", QRect(1, 2, 3, 4)}, {"b", 7}};
    twoEntries->setMap(map);
    writer.setData(twoEntries);
    ASSERT_TRUE(writer.writeDataBin());

    const QByteArray expected =
        // identifier, one entry: "BoundingBox2D" -> QRect corners (10,20)-(39,59)
        string("vyrDataBlob") + u32(1) + string("BoundingBox2D") + rectValue(10, 20, 39, 59)
        // an image carries no entry
        + string("vyrDataImage") + u32(0)
        // entries from the greatest key to the smallest; an int is type 2
        + string("vyrDataBlob") + u32(2) + string("b") + u32(2) + QByteArray(1, '\0') + u32(7) + string("a")
        + rectValue(1, 2, 3, 5);
    // Compared as hex text, so that a mismatch prints readably.
    EXPECT_EQ(readAll(QStringLiteral("dataflow.dat")).toHex().toStdString(), expected.toHex().toStdString());
}

// Checks the XML form of an object: one element with the type name and one child per map entry.
TEST_F(ProcessDataRecords, DataElementCarriesIdentifierAndEntries)
{
    QDomDocument document;
    vyrAbstractProcessDataWriter writer;
    writer.setData(blob(QRect(QPoint(10, 20), QPoint(39, 59))));
    const QDomElement element = writer.writeData(document);
    EXPECT_EQ(element.tagName(), QStringLiteral("Data"));
    EXPECT_EQ(element.attribute("dataType"), QStringLiteral("vyrDataBlob"));
    const QDomElement entry = element.firstChildElement();
    EXPECT_EQ(entry.tagName(), QStringLiteral("entry"));
    EXPECT_EQ(entry.attribute("key"), QStringLiteral("BoundingBox2D"));
    EXPECT_EQ(entry.attribute("type"), QStringLiteral("QRect"));
    // The element stores x, y, width and height, while the binary record stores corners: from 10
    // to 39 is a width of 30, from 20 to 59 a height of 40.
    EXPECT_EQ(entry.attribute("value"), QStringLiteral("10 20 30 40"));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("\n xml entry added")));

    QSharedPointer<vyrAbstractData> other(new vyrDataBlob);
    QVariantMap map{{"count", 3}, {"zone", QRect(0, 0, 2, 2)}};
    other->setMap(map);
    writer.setData(other);
    const QDomElement second = writer.writeData(document);
    // Entries run from the smallest key up here, "count" before "zone", the reverse of the order
    // in the binary record.
    const QDomElement count = second.firstChildElement();
    EXPECT_EQ(count.attribute("key"), QStringLiteral("count"));
    EXPECT_EQ(count.attribute("type"), QStringLiteral("int"));
    // A missing attribute also reads as empty, so its presence is asserted first. The int entry
    // keeps key and type, but its value text is empty; the rectangle beside it is written in full.
    ASSERT_TRUE(count.hasAttribute("value"));
    EXPECT_TRUE(count.attribute("value").isEmpty());
    EXPECT_EQ(count.nextSiblingElement().attribute("value"), QStringLiteral("0 0 2 2"));

    writer.setData(image());
    const QDomElement imageElement = writer.writeData(document);
    EXPECT_EQ(imageElement.attribute("dataType"), QStringLiteral("vyrDataImage"));
    EXPECT_FALSE(imageElement.hasChildNodes());
}

// Sends the same boxes through both formats, among them a 1 x 1 box and one with negative
// coordinates.
TEST_F(ProcessDataRecords, RectangleReadsBackAsWritten)
{
    const QRect boxes[] = {QRect(10, 20, 30, 40), QRect(0, 0, 1, 1), QRect(-5, -6, 7, 8), QRect(3, 4, 640, 480)};
    vyrAbstractProcessDataWriter writer;
    vyrAbstractProcessDataReader reader;
    for (const QRect& box : boxes) {
        QDomDocument document;
        writer.setData(blob(box));
        // Building the element also appends the binary record; the second half of the test reads
        // those records, with no call to writeDataBin.
        const QDomElement element = writer.writeData(document);
        std::unique_ptr<vyrAbstractData> fromElement(reader.readData(element));
        EXPECT_EQ(boxOf(fromElement.get()), box);
    }

    QFile file(QStringLiteral("dataflow.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDataStream stream(&file);
    // QDataStream's encoding depends on its version, so the stream is set to the one these records
    // are read with.
    stream.setVersion(QDataStream::Qt_4_8);
    for (const QRect& box : boxes) {
        std::unique_ptr<vyrAbstractData> fromRecord(reader.readData(stream));
        EXPECT_EQ(boxOf(fromRecord.get()), box);
        // Reading restores the Qt box alone; the OpenCV box of the same object still has the value
        // -1, -1, 0, 0.
        EXPECT_EQ(qobject_cast<vyrDataBlob*>(fromRecord.get())->getBoundingBox2D(), cv::Rect(-1, -1, 0, 0));
    }
    // Four records read and nothing left over: each read consumed exactly its own bytes.
    EXPECT_TRUE(file.atEnd());
}

// Fixes what the reader makes of elements that lack an entry, hold odd numbers or name a type it
// does not build.
TEST_F(ProcessDataRecords, ElementReadingOfIncompleteElements)
{
    QDomDocument document;
    // With withEntry false the value is ignored and the element stays without children.
    const auto element = [&document](const QString& type, const QString& value, bool withEntry) {
        QDomElement data = document.createElement("Data");
        data.setAttribute("dataType", type);
        if (withEntry) {
            QDomElement entry = document.createElement("entry");
            entry.setAttribute("key", "K");
            entry.setAttribute("value", value);
            data.appendChild(entry);
        }
        return data;
    };
    vyrAbstractProcessDataReader reader;

    std::unique_ptr<vyrAbstractData> bare(reader.readData(element("vyrDataBlob", QString(), false)));
    ASSERT_TRUE(bare);
    // Without an entry the blob still gets one, under the key "noKey" with an all-zero rectangle.
    EXPECT_EQ(bare->getMap(), (QVariantMap{{"noKey", QRect(0, 0, 0, 0)}}));

    std::unique_ptr<vyrAbstractData> doubled(reader.readData(element("vyrDataBlob", "10  20 30 40", true)));
    // The doubled space yields an empty second field, which reads as 0 and moves the rest along:
    // 10, 0, 20, 30, with the 40 left unused.
    EXPECT_EQ(doubled->getMap(), (QVariantMap{{"K", QRect(10, 0, 20, 30)}}));

    std::unique_ptr<vyrAbstractData> text(reader.readData(element("vyrDataBlob", "a b", true)));
    // Text that is no number reads as 0 in each field.
    EXPECT_EQ(text->getMap(), (QVariantMap{{"K", QRect(0, 0, 0, 0)}}));

    std::unique_ptr<vyrAbstractData> picture(reader.readData(element("vyrDataImage", "1 2 3 4", true)));
    ASSERT_TRUE(qobject_cast<vyrDataImage*>(picture.get()));
    // An image is created from its type name alone; the entry's numbers give it no picture.
    EXPECT_TRUE(qobject_cast<vyrDataImage*>(picture.get())->getImage().empty());

    // A type name the reader does not build gives null, as does a null element.
    EXPECT_EQ(reader.readData(element("vyrDataEvent", "1 2 3 4", true)), nullptr);
    EXPECT_EQ(reader.readData(QDomElement()), nullptr);
}

// Feeds hand-made record files to the reader. An unknown type costs one null element and reading
// goes on, whereas damage inside a record makes it the last one.
TEST_F(ProcessDataRecords, UnknownRecordIsSkippedAndDamagedRecordsEndTheReading)
{
    // A complete record under an identifier the reader has no object for; its map still has to be
    // consumed to reach the record behind it.
    const QByteArray event = string("vyrDataEvent") + u32(1) + string("x") + u32(2) + QByteArray(1, '\0') + u32(1);
    const QByteArray boxed = string("vyrDataBlob") + u32(1) + string("BoundingBox2D") + rectValue(1, 2, 3, 4);
    const QByteArray picture = string("vyrDataImage") + u32(0);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        int count;  // elements of the list
        int nulls;  // of which null
        // The object was made from its identifier, but its map could not be read.
        bool lastHasEmptyMap;
    };
    // A cut identifier leaves a null element, since no type is known; a cut map leaves an object
    // with an empty map. Removing 6 bytes from the box record takes the last coordinate and half
    // of the one before. In the unknown-variant case the image that follows is not reached, hence
    // 2 elements rather than 3. An empty file gives no element at all.
    const Case cases[] = {
        {"unknown identifier between two records", boxed + event + picture, 3, 1, false},
        {"cut inside the identifier", boxed + picture.left(10), 2, 1, false},
        {"cut inside the map", picture + boxed.left(boxed.size() - 6), 2, 0, true},
        {"variant of an unknown type", boxed + string("vyrDataBlob") + u32(1) + string("k") + u32(0x7fff0000) +
                                           QByteArray(64, '\x01') + picture,
         2, 0, true},
        {"absurd entry count", picture + string("vyrDataBlob") + u32(0xfffffff0) + string("k"), 2, 0, true},
        {"absurd string length", u32(0x7ffffffe) + QByteArray("abcd"), 1, 1, false},
        {"empty file", QByteArray(), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(QStringLiteral("records.dat"), c.bytes);
        vyrAbstractProcessDataFlowReader reader;
        reader.setDir(QStringLiteral("records.dat"));
        const QList<vyrAbstractData*>& list = reader.getDataFlow();
        // Copies the pointers out of the reader's list and takes over deleting them.
        Objects owned{list};
        ASSERT_EQ(list.size(), c.count);
        EXPECT_EQ(list.count(nullptr), c.nulls);
        if (c.lastHasEmptyMap) {
            // Asserted before the map is read, as elements of this list may be null.
            ASSERT_NE(list.last(), nullptr);
            EXPECT_TRUE(list.last()->getMap().isEmpty());
        }
    }
}

// Separates the two ways a record can fail: no object to write, and a file that cannot be opened.
TEST_F(ProcessDataRecords, WritingWithoutAnObjectOrFileFails)
{
    vyrAbstractProcessDataWriter writer;
    QDomDocument document;
    EXPECT_FALSE(writer.writeDataBin());
    EXPECT_TRUE(writer.writeData(document).isNull());
    // A refused write must not leave an empty record file behind.
    EXPECT_FALSE(QFile::exists(QStringLiteral("dataflow.dat")));

    // A directory under the record file's name makes opening it fail, for root as well.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("dataflow.dat")));
    writer.setData(image());
    EXPECT_FALSE(writer.writeDataBin());
    EXPECT_FALSE(writer.writeData(document).isNull()) << "the element is built all the same";
    // The element comes back even though its record was not stored; lastRecordWritten() is how a
    // caller learns of that.
    EXPECT_FALSE(writer.lastRecordWritten());
}

// ---------------------------------------------------------------------------
// Data-flow writer and the index XML.

using ProcessDataFlowWriter = DataFlowTest;

// Compares the index with a stored text after each of two frames, then checks the records and the
// folder's contents.
TEST_F(ProcessDataFlowWriter, IndexOfTwoFramesMatchesTheGoldenText)
{
    const QString index = path(QStringLiteral("index.xml"));
    {
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        const QList<QSharedPointer<vyrAbstractData> > objects{blob(QRect(10, 20, 30, 40)), image()};

        ASSERT_TRUE(writeFrame(writer, 7, 42, objects));
        // The index is complete after the first frame already, closing tag included, while the
        // writer is still alive.
        EXPECT_EQ(canonical(readAll(index)).toStdString(), goldenFirstFrame().toStdString());
        EXPECT_TRUE(g_messages.contains(QStringLiteral("\n creation of a new xml file...")));
        EXPECT_TRUE(g_messages.contains(QStringLiteral("\n file created")));
        // The message comes once per object, not per map entry: the blob has one entry and the
        // image none, yet there are two messages.
        EXPECT_EQ(g_messages.count(QStringLiteral("\n xml entry added")), 2);
        EXPECT_TRUE(g_messages.contains(QStringLiteral("\n frame saved")));

        ASSERT_TRUE(writeFrame(writer, 8, 75, objects));
    }
    const QByteArray text = readAll(index);
    // A golden file that could not be read would be empty, so this is ruled out before the
    // comparison.
    ASSERT_FALSE(goldenIndex().isEmpty());
    EXPECT_EQ(canonical(text).toStdString(), QString::fromUtf8(goldenIndex()).toStdString());
    EXPECT_FALSE(text.contains("<?xml"));
    EXPECT_FALSE(text.contains("<!DOCTYPE"));

    // Four records, in the order written; nothing else is left in the folder.
    vyrAbstractProcessDataFlowReader reader;
    // For this form of reading, setDir takes the path of the record file itself.
    reader.setDir(QStringLiteral("dataflow.dat"));
    const QList<vyrAbstractData*>& records = reader.getDataFlow();
    Objects owned{records};
    ASSERT_EQ(records.size(), 4);
    // Two objects per frame, so index 2 is the first object of the second frame.
    EXPECT_EQ(boxOf(records[2]), QRect(10, 20, 30, 40));
    EXPECT_TRUE(qobject_cast<vyrDataImage*>(records[3]));
    // Hidden entries are listed too, so a leftover working file beside the index would fail here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"dataflow.dat", "index.xml"}));
}

// Checks after each of 25 frames that the file is a full document, laid out as QDomDocument would
// write it with an indent of 1.
TEST_F(ProcessDataFlowWriter, EveryFrameLeavesTheWholeDocumentsText)
{
    const QString index = path(QStringLiteral("index.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));
    for (unsigned int frame = 1; frame <= 25; ++frame) {
        // frame % 3 makes frames of 1, 2 and 0 objects in turn, so empty frames fall between
        // filled ones.
        QList<QSharedPointer<vyrAbstractData> > objects;
        for (unsigned int i = 0; i < frame % 3; ++i)
            objects << blob(QRect(int(frame), int(i), 5, 6));
        ASSERT_TRUE(writeFrame(writer, frame, int(frame), objects));

        const QByteArray text = readAll(index);
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(text)) << "frame " << frame;
        // Serialising the parsed document again gives the reference text, which catches wrong
        // indentation that parsing alone would accept.
        EXPECT_EQ(canonical(text), canonical(parsed.toString(1).toUtf8())) << "frame " << frame;
        const QDomNodeList frames = parsed.documentElement().elementsByTagName("Frame");
        ASSERT_EQ(frames.size(), int(frame));
        // The newest frame has to be the last one, with the number and object count just written.
        EXPECT_EQ(frames.at(int(frame) - 1).toElement().attribute("frameNumber").toUInt(), frame);
        EXPECT_EQ(frames.at(int(frame) - 1).toElement().elementsByTagName("Data").size(), int(frame % 3));
    }
}

TEST_F(ProcessDataFlowWriter, IndexIsReplacedWholeNotRewrittenInPlace)
{
    // A reader that opened the index before a write keeps reading the whole
    // previous version: the file is never truncated and refilled.
    const QString index = path(QStringLiteral("index.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));
    for (unsigned int frame = 1; frame <= 6; ++frame) {
        // Empty in the first round, as no index exists yet.
        const QByteArray before = readAll(index);
        QFile held(index);
        // False in the first round for the same reason; the comparison then starts with the second
        // frame.
        const bool opened = held.open(QIODevice::ReadOnly);
        ASSERT_TRUE(writeFrame(writer, frame, 0, {image(), blob(QRect(1, 1, 2, 2))}));
        if (opened) {
            // The handle was opened before the write and still delivers the old text, which holds
            // only if the new index is a different file put under the same name.
            EXPECT_EQ(held.readAll(), before) << "frame " << frame;
        }
        // Guards against passing because nothing was written.
        EXPECT_NE(readAll(index), before);
    }
}

// Compares the ways of setting objects: none at all, one at a time, and as a list.
TEST_F(ProcessDataFlowWriter, ListFormsAndEmptyFrames)
{
    const QString index = path(QStringLiteral("index.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));

    writer.setSynchronizer(stamp(1, 0));
    ASSERT_TRUE(writer.writeDataFlow());
    // A frame without objects enters the index but creates no record file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("dataflow.dat")));

    writer.setDataFlow(blob(QRect(1, 1, 1, 1)));
    // The single-object form adds to what is set: the next frame holds both the blob and the
    // image. It also gives no "dataflow setted" message.
    writer.setDataFlow(image());
    EXPECT_FALSE(g_messages.contains(QStringLiteral("dataflow setted")));
    writer.setSynchronizer(stamp(2, 0));
    ASSERT_TRUE(writer.writeDataFlow());
    // Written with no new objects set: the two from before are still there and are written again.
    writer.setSynchronizer(stamp(3, 0));
    ASSERT_TRUE(writer.writeDataFlow());

    // The list form replaces the objects instead of adding to them, so frame 4 holds one.
    writer.setDataFlow(QList<QSharedPointer<vyrAbstractData> >{image()});
    EXPECT_TRUE(g_messages.contains(QStringLiteral("dataflow setted")));
    writer.setSynchronizer(stamp(4, 0));
    ASSERT_TRUE(writer.writeDataFlow());

    QDomDocument parsed;
    ASSERT_TRUE(parsed.setContent(readAll(index)));
    const QDomNodeList frames = parsed.documentElement().childNodes();
    ASSERT_EQ(frames.size(), 4);
    const int expectedData[] = {0, 2, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const QDomElement frame = frames.at(i).toElement();
        // The 2 stands for the Parameters and Synchronization elements, which come before the
        // data.
        EXPECT_EQ(frame.childNodes().size(), 2 + expectedData[i]);
        EXPECT_EQ(frame.firstChildElement().tagName(), QStringLiteral("Parameters"));
        EXPECT_EQ(frame.firstChildElement().nextSiblingElement().tagName(), QStringLiteral("Synchronization"));
    }

    vyrAbstractProcessDataFlowReader reader;
    reader.setDir(QStringLiteral("dataflow.dat"));
    Objects owned{reader.getDataFlow()};
    // One record per object written, repeats included: 0 + 2 + 2 + 1.
    EXPECT_EQ(owned.list.size(), 5);
}

// The file on disk takes precedence over what the writer remembers, whether the change made it
// unreadable or merely different.
TEST_F(ProcessDataFlowWriter, IndexChangedByHandIsReadAgain)
{
    const QString index = path(QStringLiteral("index.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));
    ASSERT_TRUE(writeFrame(writer, 1, 0, {image()}));
    ASSERT_TRUE(writeFrame(writer, 2, 0, {image()}));

    // Frame and root are left unclosed, so the text is not well-formed.
    const QByteArray broken = "<DataFlow>\n <Frame frameNumber=\"1\">\n";
    writeAll(index, broken);
    g_messages.clear();
    EXPECT_FALSE(writeFrame(writer, 3, 0, {image()}));
    // Tried twice, so that a writer which gave up once does not overwrite the file on the next
    // frame.
    EXPECT_FALSE(writeFrame(writer, 4, 0, {image()}));
    EXPECT_EQ(readAll(index), broken);
    EXPECT_TRUE(g_messages.contains(QStringLiteral("\n xml file content problem...")));

    // Readable again, but with a frame this writer never wrote.
    writeAll(index, "<DataFlow>\n <Frame frameNumber=\"99\"/>\n</DataFlow>\n");
    ASSERT_TRUE(writeFrame(writer, 5, 0, {image()}));
    QDomDocument parsed;
    ASSERT_TRUE(parsed.setContent(readAll(index)));
    const QDomNodeList frames = parsed.documentElement().childNodes();
    // Frame 99 from the edit and the new frame 5; frames 1 and 2 do not come back from memory, nor
    // do the refused 3 and 4.
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames.at(0).toElement().attribute("frameNumber"), QStringLiteral("99"));
    EXPECT_EQ(frames.at(1).toElement().attribute("frameNumber"), QStringLiteral("5"));
}

TEST_F(ProcessDataFlowWriter, NodesBeforeTheRootDoNotTakeTheFrames)
{
    // An index edited by hand may begin with a declaration, a comment or a
    // processing instruction; the frames still go into the root element.
    const char* const leads[] = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "<!-- edited by hand -->\n",
                                 "<?xml version=\"1.0\"?>\n<?stylesheet href=\"flow.css\"?>\n"};
    for (const char* lead : leads) {
        SCOPED_TRACE(lead);
        const QString index = path(QStringLiteral("index.xml"));
        // Written before the writer exists, so the writer starts from an index it did not make.
        writeAll(index, QByteArray(lead) + "<DataFlow>\n <Frame frameNumber=\"99\"/>\n</DataFlow>\n");
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        ASSERT_TRUE(writeFrame(writer, 5, 0, {image()}));
        // A second frame covers the step after the writer has produced the file itself once.
        ASSERT_TRUE(writeFrame(writer, 6, 0, {image()}));

        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(readAll(index)));
        QStringList numbers;
        // Walks the root's own children, so a frame placed outside the root would be missing from
        // the list.
        for (QDomElement frame = parsed.documentElement().firstChildElement(); !frame.isNull();
             frame = frame.nextSiblingElement())
            numbers << frame.attribute(QStringLiteral("frameNumber"));
        EXPECT_EQ(numbers, (QStringList{"99", "5", "6"}));
    }
}

TEST_F(ProcessDataFlowWriter, HiddenPreviousVersionChangedMeanwhileIsNotTrusted)
{
    // Whatever happened to the hidden files beside the index between two
    // frames, the index keeps the whole text of every frame.
    const std::function<void(const QString&)> changes[] = {
        [](const QString& name) { ASSERT_TRUE(QFile::remove(name)); },
        [](const QString& name) {
            // The replacement has the same length as the original, so comparing sizes does not
            // reveal the change.
            const QByteArray previous = readAll(name);
            ASSERT_TRUE(QFile::remove(name));
            writeAll(name, QByteArray(previous.size(), 'x'));
        },
    };
    int run = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(run);
        // A separate index per change, so that the second run does not start from the first one's
        // file.
        const QString index = path(QStringLiteral("index%1.xml").arg(run++));
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        unsigned int frame = 0;
        // Three frames first, to give the writer time to build up any files it keeps beside the
        // index.
        for (; frame < 3; ++frame)
            ASSERT_TRUE(writeFrame(writer, frame, 0, {blob(QRect(1, 2, 3, 4))}));

        // Matches names made of a dot, the index's name and any ending; QDir lists them only with
        // the Hidden filter.
        const QStringList hidden = QDir(m_dir.path()).entryList(
            {QStringLiteral(".") + QFileInfo(index).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
        for (const QString& name : hidden)
            change(path(name));

        for (; frame < 6; ++frame)
            ASSERT_TRUE(writeFrame(writer, frame, 0, {blob(QRect(1, 2, 3, 4))}));
        const QByteArray text = readAll(index);
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(text));
        // Parsing would accept oddly spaced text, so the layout is compared as well.
        EXPECT_EQ(canonical(text), canonical(parsed.toString(1).toUtf8()));
        // Frames 0 to 5: three from before the change and three from after it.
        EXPECT_EQ(parsed.documentElement().elementsByTagName(QStringLiteral("Frame")).size(), 6);
    }
}

TEST_F(ProcessDataFlowWriter, HardLinkToTheIndexIsNeverWrittenThrough)
{
    // Someone keeps a frame's version of the index under another name. The
    // versions this writer goes on to make never change what that name holds.
    const QString index = path(QStringLiteral("index.xml"));
    const QString kept = path(QStringLiteral("kept.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));
    unsigned int frame = 1;
    for (; frame <= 2; ++frame)
        ASSERT_TRUE(writeFrame(writer, frame, 0, {blob(QRect(1, 2, 3, 4))}));
    // After link() both names stand for one file, so writing into the index in place would show up
    // under the second name.
    ASSERT_EQ(::link(QFile::encodeName(index).constData(), QFile::encodeName(kept).constData()), 0);
    const QByteArray version = readAll(kept);
    // Repeated for frames 3 to 6, as a file that is reused later would be damaged only some frames
    // on.
    for (; frame <= 6; ++frame) {
        ASSERT_TRUE(writeFrame(writer, frame, 0, {blob(QRect(1, 2, 3, 4))}));
        EXPECT_EQ(readAll(kept), version) << "frame " << frame;
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(readAll(index)));
        EXPECT_EQ(parsed.documentElement().elementsByTagName(QStringLiteral("Frame")).size(), int(frame));
    }
}

// Goes through failures one after another, each with its own index. A false result does not mean
// nothing was written: with a missing object or an unwritable record file the index still gets its
// frame.
TEST_F(ProcessDataFlowWriter, FailedWritesAreReported)
{
    // No file name: nothing can be created or read.
    {
        TestDataFlowWriter writer;
        EXPECT_FALSE(writeFrame(writer, 1, 0, {image()}));
        EXPECT_TRUE(g_messages.contains(QStringLiteral("\n xml file content problem...")));
    }

    // A missing object is left out and reported; the others are written.
    {
        const QString index = path(QStringLiteral("null-object.xml"));
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        EXPECT_FALSE(writeFrame(writer, 1, 0, {QSharedPointer<vyrAbstractData>(), image()}));
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(readAll(index)));
        // The null pointer leaves no empty element behind, just the image's.
        EXPECT_EQ(parsed.documentElement().firstChildElement().elementsByTagName("Data").size(), 1);
        // Makes room for the directory of the same name that the next block creates.
        ASSERT_TRUE(QFile::remove(QStringLiteral("dataflow.dat")));
    }

    // The record file cannot be opened: the index still gets the frame.
    {
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("dataflow.dat")));
        const QString index = path(QStringLiteral("records-fail.xml"));
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        EXPECT_FALSE(writeFrame(writer, 1, 0, {image()}));
        QDomDocument parsed;
        ASSERT_TRUE(parsed.setContent(readAll(index)));
        EXPECT_EQ(parsed.documentElement().childNodes().size(), 1);
        // Removed again, or the successful writes further down would fail on the record file.
        ASSERT_TRUE(QDir().rmdir(QStringLiteral("dataflow.dat")));
    }

    // The index cannot be replaced: false, and the previous index is intact.
    QTemporaryDir sub;
    ASSERT_TRUE(sub.isValid());
    // Placed in a directory of its own: making that one read-only blocks the index, while
    // "dataflow.dat" in the working directory stays writable.
    const QString index = sub.filePath(QStringLiteral("index.xml"));
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(index));
    ASSERT_TRUE(writeFrame(writer, 1, 0, {image()}));
    ASSERT_TRUE(writeFrame(writer, 2, 0, {image()}));
    const QByteArray before = readAll(index);
    {
        // Lives in an inner scope, so the directory accepts files again before frame 4 is written.
        ReadOnlyDirectory readOnly(sub.path());
        if (!readOnly.active())
            GTEST_SKIP() << "cannot make a directory read-only here";
        EXPECT_FALSE(writeFrame(writer, 3, 0, {image()}));
        EXPECT_EQ(readAll(index), before);
    }
    ASSERT_TRUE(writeFrame(writer, 4, 0, {image()}));
    QDomDocument parsed;
    ASSERT_TRUE(parsed.setContent(readAll(index)));
    // Frames 1, 2 and 4. The failed frame 3 is not added later, and the writer recovers without
    // being set up again.
    EXPECT_EQ(parsed.documentElement().childNodes().size(), 3);
}

// Uses the public constructor, unlike the other tests, and checks the settings it falls back on.
TEST_F(ProcessDataFlowWriter, ConstructorAtATerminalDoesNotWaitForAnybody)
{
    std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer;
    testing::internal::CaptureStdout();
    // The writer is kept outside the lambda because the checks below need it.
    EXPECT_TRUE(TerminalInput::finishes([&] { writer.reset(new vyrAbstractProcessDataFlowWriter); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "forcing param\n");
    ASSERT_TRUE(writer);

    EXPECT_TRUE(writer->recordRGB);
    EXPECT_EQ(writer->bufferSize, 1);
    EXPECT_EQ(writer->cameraType, 1);
    EXPECT_FALSE(writer->motionDetection);
    writer->recordRGB = false;
    writer->bufferSize = 8;

    // Changed values are copied, not the defaults; the later change to the copy shows that the two
    // do not share one settings object.
    vyrAbstractProcessDataFlowWriter copy(*writer);
    EXPECT_FALSE(copy.recordRGB);
    EXPECT_EQ(copy.bufferSize, 8);
    copy.recordRGB = true;
    EXPECT_FALSE(writer->recordRGB) << "the copy has its own settings";
}

// ---------------------------------------------------------------------------
// Data-flow reader.

using ProcessDataFlowReader = DataFlowTest;

// Writes frames 7, 8 and again 7, then asks for them by number.
TEST_F(ProcessDataFlowReader, ReadsTheObjectsOfTheFramesWithTheNumber)
{
    const QString index = path(QStringLiteral("index.xml"));
    {
        // The writer is gone before reading starts, so the reader depends on the files alone.
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        ASSERT_TRUE(writeFrame(writer, 7, 0, {blob(QRect(1, 2, 3, 4))}));
        ASSERT_TRUE(writeFrame(writer, 8, 0, {blob(QRect(5, 6, 7, 8)), image()}));
        ASSERT_TRUE(writeFrame(writer, 7, 0, {image()}));
    }
    vyrAbstractProcessDataFlowReader reader;
    ASSERT_TRUE(reader.setFile(index));

    Objects eight;
    ASSERT_TRUE(reader.getDataFlow(eight.list, 8));
    ASSERT_EQ(eight.list.size(), 2);
    EXPECT_EQ(boxOf(eight.list[0]), QRect(5, 6, 7, 8));
    EXPECT_TRUE(qobject_cast<vyrDataImage*>(eight.list[1]));

    Objects seven;
    ASSERT_TRUE(reader.getDataFlow(seven.list, 7));
    // Both frames numbered 7 contribute, in file order: the blob from the first, the image from
    // the third write.
    ASSERT_EQ(seven.list.size(), 2);
    EXPECT_EQ(boxOf(seven.list[0]), QRect(1, 2, 3, 4));
    EXPECT_TRUE(qobject_cast<vyrDataImage*>(seven.list[1]));

    Objects none;
    // A number that does not occur is no error: the call succeeds and the list stays empty.
    EXPECT_TRUE(reader.getDataFlow(none.list, 9));
    EXPECT_TRUE(none.list.isEmpty());
}

TEST_F(ProcessDataFlowReader, ACommentEndsTheWalkOfFramesAndOfData)
{
    // The walk goes from element to next sibling taken as an element, so it
    // stops at the first node that is not one.
    const QString index = path(QStringLiteral("index.xml"));
    // The data elements come third in a frame, after Parameters and Synchronization. One comment
    // sits between two data elements, the other between two frames with the same number.
    writeAll(index, "<DataFlow>"
                    "<Frame frameNumber=\"3\"><Parameters/><Synchronization/><Data dataType=\"vyrDataImage\"/>"
                    "<!-- data after this are not read --><Data dataType=\"vyrDataBlob\"/></Frame>"
                    "<!-- frames after this are not examined -->"
                    "<Frame frameNumber=\"3\"><Parameters/><Synchronization/><Data dataType=\"vyrDataImage\"/></Frame>"
                    "</DataFlow>");
    vyrAbstractProcessDataFlowReader reader;
    ASSERT_TRUE(reader.setFile(index));
    Objects objects;
    ASSERT_TRUE(reader.getDataFlow(objects.list, 3));
    // Reading past the comments would give three objects: the blob behind the first and the image
    // of the second frame.
    ASSERT_EQ(objects.list.size(), 1);
    EXPECT_TRUE(qobject_cast<vyrDataImage*>(objects.list[0]));
}

TEST_F(ProcessDataFlowReader, MissingOrDamagedIndexFails)
{
    const QString index = path(QStringLiteral("index.xml"));
    {
        TestDataFlowWriter writer;
        writer.setFilePath(QFile(index));
        ASSERT_TRUE(writeFrame(writer, 1, 0, {blob(QRect(1, 2, 3, 4))}));
        ASSERT_TRUE(writeFrame(writer, 2, 0, {blob(QRect(1, 2, 3, 4))}));
    }
    const QByteArray whole = readAll(index);

    vyrAbstractProcessDataFlowReader reader;
    EXPECT_FALSE(reader.setFile(path(QStringLiteral("missing.xml"))));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("\n error xml file !exist ")));
    // The name is kept even though setFile returned false.
    EXPECT_EQ(reader.getFile(), path(QStringLiteral("missing.xml")));
    // Starts with one element, so that both clearing the list and adding to it would be noticed.
    QList<vyrAbstractData*> untouched{nullptr};
    EXPECT_FALSE(reader.getDataFlow(untouched, 1));
    EXPECT_TRUE(g_messages.contains(QStringLiteral("error opening xml file ")));

    // Cut in half, no XML at all, empty, and short of its last three characters, where the frames
    // are whole but the root is not closed.
    const QByteArray damaged[] = {whole.left(whole.size() / 2), QByteArray("not xml at all"), QByteArray(),
                                  whole.left(whole.size() - 3)};
    for (const QByteArray& bytes : damaged) {
        writeAll(index, bytes);
        // Succeeds on a damaged file, as the content is judged only when the frames are read.
        ASSERT_TRUE(reader.setFile(index));
        EXPECT_FALSE(reader.getDataFlow(untouched, 1)) << bytes.size();
        EXPECT_EQ(untouched.size(), 1);
    }

    // Elements that lack their parameters, stamp or data read as defaults.
    writeAll(index, "<DataFlow><Frame frameNumber=\"1\"/><Frame frameNumber=\"1\"><P/></Frame>"
                    "<Frame><P/><S/><Data dataType=\"vyrDataBlob\"/></Frame></DataFlow>");
    Objects sparse;
    EXPECT_TRUE(reader.getDataFlow(sparse.list, 1));
    // Both frames numbered 1 lack data elements, which counts as success with nothing found.
    EXPECT_TRUE(sparse.list.isEmpty());
    // The third frame has no number, reads as 0 and is found under it.
    EXPECT_TRUE(reader.getDataFlow(sparse.list, 0));
    ASSERT_EQ(sparse.list.size(), 1);
    EXPECT_EQ(sparse.list[0]->getMap(), (QVariantMap{{"noKey", QRect(0, 0, 0, 0)}}));
}

TEST_F(ProcessDataFlowReader, DeeplyNestedIndexIsRefusedByReaderAndWriter)
{
    // Index files nested far deeper than any index: refused with a message
    // naming the file, never handed to the parser; the file is left as it
    // was. A nesting of ordinary depth still reads.
    const auto nested = [](int depth) {
        // The root and the frame add two levels, so a depth of 20 makes 22 in all, below the limit
        // of 100, and 10000 makes 10002.
        QByteArray text = "<DataFlow><Frame frameNumber=\"1\">";
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text + "</Frame></DataFlow>";
    };
    const struct {
        bool writer;
        int depth;
        // Whether the limit applies; the two shallow cases show that unknown nested elements alone
        // are no reason to refuse.
        bool refused;
    } cases[] = {{true, 10000, true}, {false, 100000, true}, {true, 20, false}, {false, 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.writer ? "writer, depth " : "reader, depth ") + std::to_string(c.depth));
        // Writer flag and depth go into the name, so each case has its own file.
        const QString index = path(QStringLiteral("deep%1%2.xml").arg(c.writer).arg(c.depth));
        const QByteArray text = nested(c.depth);
        writeAll(index, text);
        // Cleared per case, or a message from an earlier one could satisfy the check.
        g_messages.clear();
        bool ok = false;
        if (c.writer) {
            TestDataFlowWriter writer;
            writer.setFilePath(QFile(index));
            ok = writeFrame(writer, 2, 0, {blob(QRect(1, 2, 3, 4))});
        } else {
            vyrAbstractProcessDataFlowReader reader;
            ASSERT_TRUE(reader.setFile(index));
            Objects objects;
            ok = reader.getDataFlow(objects.list, 1);
        }
        const QString message = index + QStringLiteral(": nested deeper than 100 levels; not read");
        EXPECT_EQ(ok, !c.refused);
        // Compared with refused, so the message must appear for a deep file and must be absent for
        // a shallow one. The printed messages are cut to 400 characters.
        EXPECT_EQ(g_messages.contains(message), c.refused) << g_messages.join(QLatin1Char('|')).left(400).toStdString();
        if (c.refused) {
            // Matters most for the writer, which must not replace an index it refused to read.
            EXPECT_EQ(readAll(index), text);
        }
    }
}

// Reads the record file directly, without the index, by both of the reader's methods for it.
TEST_F(ProcessDataFlowReader, RecordsOfTheDataRecordFile)
{
    TestDataFlowWriter writer;
    writer.setFilePath(QFile(path(QStringLiteral("index.xml"))));
    ASSERT_TRUE(writeFrame(writer, 1, 0, {blob(QRect(1, 2, 3, 4)), image()}));

    vyrAbstractProcessDataFlowReader reader;
    reader.setDir(path(QStringLiteral("dataflow.dat")));
    EXPECT_EQ(reader.getDir(), path(QStringLiteral("dataflow.dat")));
    // Copied, because the next call returns the reader's own list again.
    QList<vyrAbstractData*> first = reader.getDataFlow();
    const QList<vyrAbstractData*>& second = reader.getDataFlow();
    // Each call makes new objects, so both lists need deleting; the comparison of the first
    // elements further down confirms they differ.
    Objects owned{first + second};
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(second.size(), 2);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(boxOf(second[0]), QRect(1, 2, 3, 4));

    // The location and the file name are joined as they are.
    reader.setFile(QStringLiteral("dataflow.dat"));
    // The slash at the end is needed: directory and file name are put together without adding one.
    reader.setDir(m_dir.path() + QLatin1Char('/'));
    Objects joined{reader.getDataFlow_fromBin()};
    EXPECT_EQ(joined.list.size(), 2);
    reader.setDir(m_dir.path());
    Objects apart{reader.getDataFlow_fromBin()};
    // Without the slash the joined name leads to no file, which gives an empty list rather than an
    // error.
    EXPECT_TRUE(apart.list.isEmpty());

    reader.setDir(path(QStringLiteral("missing.dat")));
    // A missing file also replaces the earlier result: the list is empty, not the one last read.
    EXPECT_TRUE(reader.getDataFlow().isEmpty());
}
