/*
 * Turns frames of actors into mobile-object XML and back. On the writing side actors and stamp are
 * converted to plain MobileObjectXml structures, formatted as text and appended to one
 * vyrFrameLogFile, which output() makes on demand; the flags for first write, closed and reported
 * failure decide what a later write or close may do. On the reading side the input document is
 * indexed by frame number once, and applyXMLReader() rebuilds the actor and object lists for the
 * frame of the current synchronizer. Continuity of actors rests on the list left by the previous
 * reading, so the frames have to be applied in order.
 */
#include "SimpleXMLReaderWriterProcessXMLReaderWriter.h"

#include "mroAbstractProcessFactory.h"
#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrDataActor.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

MobileObjectXml::Stamp toStamp(const CSynchronizer& s)
{
    MobileObjectXml::Stamp stamp;
    stamp.year = static_cast<unsigned int>(s.getYear());
    stamp.month = static_cast<unsigned int>(s.getMonth());
    stamp.day = static_cast<unsigned int>(s.getDay());
    stamp.hour = static_cast<unsigned int>(s.getHour());
    stamp.minute = static_cast<unsigned int>(s.getMinute());
    stamp.second = static_cast<unsigned int>(s.getSecond());
    stamp.millisecond = static_cast<unsigned int>(s.getMillisecond());
    stamp.frameNumber = s.getFrameNumber();
    return stamp;
}

MobileObjectXml::WrittenMobile toMobile(const vyrDataActor& actor)
{
    MobileObjectXml::WrittenMobile m;
    m.id = actor.getIdent();
    m.type = actor.getType();
    // Corner and size go over unchanged; the text holds a centre instead. A box at (100, 50) of 41
    // by 120 is written with centre 120, 110, the half of 41 being cut to 20.
    const cv::Rect box = actor.getBoundingBox2D();
    m.x = box.x;
    m.y = box.y;
    m.width = box.width;
    m.height = box.height;
    const cv::Point3f p = actor.getCurrentPosition();
    m.px = p.x;
    m.py = p.y;
    m.pz = p.z;
    // The corners reach the text only as extents: x1 = 1 and x2 = 0.5 give w3D = 0.5. The place
    // written is the current position set above, not a corner of this box.
    const BoundingBox3D b = actor.getBoundingBox3D();
    m.x1 = b.x1;
    m.y1 = b.y1;
    m.z1 = b.z1;
    m.x2 = b.x2;
    m.y2 = b.y2;
    m.z2 = b.z2;
    return m;
}

} // namespace

mroAbstractProcess* createSimpleXMLReaderWriterProcessXMLReaderWriter()
{
    return new SimpleXMLReaderWriterProcessXMLReaderWriter;
}

SimpleXMLReaderWriterProcessXMLReaderWriter::SimpleXMLReaderWriterProcessXMLReaderWriter()
    : vyrAbstractProcessXMLReaderWriter(new SimpleXMLReaderWriterProcessXMLReaderWriterPrivate)
{
}

// Only the private part comes from the other process. The members declared in this class take
// their initialisers, so the copy begins unclosed, without an output file and without a frame
// index.
SimpleXMLReaderWriterProcessXMLReaderWriter::SimpleXMLReaderWriterProcessXMLReaderWriter(
    const SimpleXMLReaderWriterProcessXMLReaderWriter& other)
    : vyrAbstractProcessXMLReaderWriter(new SimpleXMLReaderWriterProcessXMLReaderWriterPrivate(
          *static_cast<const vyrAbstractProcessXMLReaderWriterPrivate*>(other.d_ptr)))
{
}

SimpleXMLReaderWriterProcessXMLReaderWriter::~SimpleXMLReaderWriterProcessXMLReaderWriter() = default;

SimpleXMLReaderWriterProcessXMLReaderWriter& SimpleXMLReaderWriterProcessXMLReaderWriter::operator=(
    const SimpleXMLReaderWriterProcessXMLReaderWriter& other)
{
    mroAbstractProcess::copy(other);
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
    return *this;
}

bool SimpleXMLReaderWriterProcessXMLReaderWriter::registered()
{
    // The third argument is the family under which the factory files the type.
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter"), createSimpleXMLReaderWriterProcessXMLReaderWriter, QStringLiteral("vyrAbstractProcessXMLReaderWriter"));
}

QString SimpleXMLReaderWriterProcessXMLReaderWriter::identifier() const
{
    return QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");
}

// Builds the text without touching the output file or the flags, so it can be called at any time,
// also after closing.
std::string SimpleXMLReaderWriterProcessXMLReaderWriter::getFrameDataAsXML(
    const std::list<QSharedPointer<const vyrDataActor> >& actors, const CSynchronizer& stamp)
{
    std::vector<MobileObjectXml::WrittenMobile> mobiles;
    mobiles.reserve(actors.size());
    for (const QSharedPointer<const vyrDataActor>& actor : actors) {
        // A null pointer in the list is passed over and yields no mobile.
        if (actor)
            mobiles.push_back(toMobile(*actor));
    }
    return MobileObjectXml::frameText(mobiles, toStamp(stamp));
}

// Needs m_output to exist, since path errors are read from it; both callers have gone through
// output() first.
void SimpleXMLReaderWriterProcessXMLReaderWriter::reportFailure(const std::string& what)
{
    // Set on each failure, before the check below, so outputError() stays current even while the
    // log is silent.
    setOutputError("the mobile-object XML file " + d_func()->outputXML + " " + what + ": " + m_output->error());
    if (m_failureReported)
        return;
    m_failureReported = true;
    VYR_LOG(17) << (m_output->openFailed() ? "Unable to open the mobile-object XML file"
                                           : "Unable to write the mobile-object XML file")
                << QString::fromLocal8Bit(d_func()->outputXML.c_str()) << ":"
                << QString::fromLocal8Bit(m_output->error().c_str());
}

vyrFrameLogFile& SimpleXMLReaderWriterProcessXMLReaderWriter::output()
{
    // A path given again before the first frame reached the file replaces
    // the one that failed.
    if (!m_output || (!m_output->started() && m_output->path() != d_func()->outputXML)) {
        // Once a frame has started the file, a changed outputXML no longer has an effect here; the
        // object keeps its first path.
        m_output = std::make_unique<vyrFrameLogFile>(d_func()->outputXML, MobileObjectXml::RootStartLine,
                                                     MobileObjectXml::RootEndLine);
        // The parameters are read only when the file object is made, so later changes do not reach
        // it.
        m_output->setRollOver(vyrFrameLogFile::rollOverOf(getSpecificParameters()));
    }
    return *m_output;
}

bool SimpleXMLReaderWriterProcessXMLReaderWriter::writeFrameDataIntoXML(
    const std::list<QSharedPointer<const vyrDataActor> >& actors, const CSynchronizer& stamp)
{
    if (m_closed) {
        // Frames after the root end line would make the file unreadable.
        VYR_LOG(17) << "Mobile-object XML file already closed, frame" << stamp.getFrameNumber() << "not written:"
                    << QString::fromLocal8Bit(d_func()->outputXML.c_str());
        return false;
    }
    // Packs the date into one number for the roll-over: year 2001, month 2, day 3 give 20010203. A
    // stamp without a positive year gives 0.
    const int day = stamp.getYear() > 0 ? stamp.getYear() * 10000 + stamp.getMonth() * 100 + stamp.getDay() : 0;
    if (!output().append(getFrameDataAsXML(actors, stamp), day)) {
        reportFailure("did not take frame " + std::to_string(stamp.getFrameNumber()));
        return false;
    }
    // Only a successful append gets here, so a failed first frame leaves the process in its
    // unwritten state, and the next failure after a success is logged again.
    m_firstWrite = false;
    m_failureReported = false;
    setOutputError(std::string());
    return true;
}

void SimpleXMLReaderWriterProcessXMLReaderWriter::closeXMLFile()
{
    // A process that was never given an output file has nothing to close.
    if (m_closed || d_func()->outputXML.empty())
        return;
    setOutputError(std::string());
    // The order matters: while m_firstWrite holds, output() is not called, so closing an unused
    // process makes no file object.
    if (m_firstWrite || !output().started()) {
        // No frame was written: a file already at the path (an earlier run's)
        // is not this process's and stays as it is; only an absent one is
        // made, as a well-formed document without frames.
        if (m_firstWrite) {
            // Mode "x" makes the open fail if the path exists, which is what protects an earlier
            // file from being truncated.
            if (FILE* file = std::fopen(d_func()->outputXML.c_str(), "wx")) {
                std::fputs(MobileObjectXml::RootStartLine, file);
                std::fputs(MobileObjectXml::RootEndLine, file);
                std::fclose(file);
            }
        }
        m_firstWrite = false;
        m_closed = true;
        return;
    }
    if (output().close()) {
        m_closed = true;
        return;
    }
    // m_closed stays false here, so another closeXMLFile() tries again to write the end.
    reportFailure("could not be ended");
}

// Replaces both lists with the mobiles of the synchronizer's frame, reusing actors of the previous
// reading by identifier.
bool SimpleXMLReaderWriterProcessXMLReaderWriter::applyXMLReader()
{
    SimpleXMLReaderWriterProcessXMLReaderWriterPrivate* d = d_func();
    d->physicalObjectList.clear();
    QList<QSharedPointer<vyrDataActor> > previous;
    // Empties the list while keeping its actors at hand for matching. This happens before the
    // document check, so a reading without a document also ends the continuity of the actors.
    previous.swap(d->actorList);

    if (d->inputDocument.documentElement().isNull()) {
        if (!m_emptyInputReported) {
            VYR_LOG(17) << "The mobile-object XML input holds no document: no actor can be read";
        }
        m_emptyInputReported = true;
        return false;
    }
    // A usable document rearms the message for a later empty one.
    m_emptyInputReported = false;

    // QDomDocument copies share their data and compare by identity, not by content, so this is
    // cheap per frame and the index is rebuilt only for another document.
    if (!(m_indexedDocument == d->inputDocument)) {
        m_frameIndex = MobileObjectXml::FrameIndex(d->inputDocument);
        m_indexedDocument = d->inputDocument;
    }
    const std::vector<MobileObjectXml::ReadMobile> mobiles = m_frameIndex.read(d->synchronizer.getFrameNumber());
    for (const MobileObjectXml::ReadMobile& m : mobiles) {
        const unsigned int id = static_cast<unsigned int>(m.id);
        QSharedPointer<vyrDataActor> actor;
        // Searches the previous frame only, not the list being built. An identifier that occurs
        // twice now gives the same actor twice if it was there before, and two new actors if it
        // was not.
        for (const QSharedPointer<vyrDataActor>& candidate : previous) {
            if (candidate->getIdent() == id) {
                actor = candidate;
                break;
            }
        }
        if (!actor) {
            actor = QSharedPointer<vyrDataActor>(new vyrDataActor);
            actor->setIdent(id);
        }
        const cv::Rect box(m.x, m.y, m.width, m.height);
        BoundingBox3D box3D;
        box3D.x1 = m.px;
        box3D.y1 = m.py;
        box3D.z1 = m.pz;
        // The far corner is the position plus the extents: position (1, 2, 3) with w3D 0.5, l3D 2
        // and h3D 1.75 gives (1.5, 4, 4.75). Length runs along y and height along z.
        box3D.x2 = m.px + m.w3D;
        box3D.y2 = m.py + m.l3D;
        box3D.z2 = m.pz + m.h3D;
        const cv::Point3f position(m.px, m.py, m.pz);
        Information3D information;
        information.setHeight(m.h3D);
        information.setWidth(m.w3D);
        information.setDepth(m.l3D);
        information.setPosition(position);

        // A reused actor is changed in place, so lists handed out earlier show the new values for
        // it.
        actor->setType(m.type);
        actor->setBoundingBox2D(box);
        actor->setBoundingBox3D(box3D);
        actor->setCurrentPosition(position);
        actor->setInformation3D(information);
        d->actorList.append(actor);

        QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
        // The counter runs on over frames and is not tied to the mobile's identifier: two mobiles
        // in each of three frames get 0 to 5.
        object->setId(static_cast<int>(m_nextObjectId++));
        object->setType(m.type);
        object->setBoundingBox2D(box);
        object->setBoundingBox3D(box3D);
        d->physicalObjectList.append(object);
    }
    return false;
}
