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
    const cv::Rect box = actor.getBoundingBox2D();
    m.x = box.x;
    m.y = box.y;
    m.width = box.width;
    m.height = box.height;
    const cv::Point3f p = actor.getCurrentPosition();
    m.px = p.x;
    m.py = p.y;
    m.pz = p.z;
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
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter"), createSimpleXMLReaderWriterProcessXMLReaderWriter, QStringLiteral("vyrAbstractProcessXMLReaderWriter"));
}

QString SimpleXMLReaderWriterProcessXMLReaderWriter::identifier() const
{
    return QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");
}

std::string SimpleXMLReaderWriterProcessXMLReaderWriter::getFrameDataAsXML(
    const std::list<QSharedPointer<const vyrDataActor> >& actors, const CSynchronizer& stamp)
{
    std::vector<MobileObjectXml::WrittenMobile> mobiles;
    mobiles.reserve(actors.size());
    for (const QSharedPointer<const vyrDataActor>& actor : actors) {
        if (actor)
            mobiles.push_back(toMobile(*actor));
    }
    return MobileObjectXml::frameText(mobiles, toStamp(stamp));
}

void SimpleXMLReaderWriterProcessXMLReaderWriter::reportFailure(const char* what)
{
    const int error = errno;
    if (m_failureReported)
        return;
    m_failureReported = true;
    VYR_LOG(17) << what << QString::fromLocal8Bit(d_func()->outputXML.c_str()) << ":"
                << QString::fromLocal8Bit(error ? std::strerror(error) : "unknown error");
}

bool SimpleXMLReaderWriterProcessXMLReaderWriter::openOutput()
{
    const std::string& path = d_func()->outputXML;
    errno = 0;
    m_output.clear();
    m_output.open(path, m_firstWrite ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
    if (!m_output.is_open()) {
        reportFailure("Unable to open the mobile-object XML file");
        return false;
    }
    if (m_firstWrite)
        m_output << MobileObjectXml::RootStartLine;
    return true;
}

bool SimpleXMLReaderWriterProcessXMLReaderWriter::closeOutput()
{
    errno = 0;
    m_output.flush();
    const bool written = m_output.good();
    m_output.close();
    if (!written || m_output.fail()) {
        reportFailure("Unable to write the mobile-object XML file");
        return false;
    }
    m_failureReported = false;
    return true;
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
    if (!openOutput())
        return false;
    const bool starting = m_firstWrite;
    m_output << getFrameDataAsXML(actors, stamp);
    if (!closeOutput())
        return false;
    if (starting)
        m_firstWrite = false;
    return true;
}

void SimpleXMLReaderWriterProcessXMLReaderWriter::closeXMLFile()
{
    // A process that was never given an output file has nothing to close.
    if (m_closed || d_func()->outputXML.empty())
        return;
    if (m_firstWrite) {
        // No frame was written: a file already at the path (an earlier run's)
        // is not this process's and stays as it is; only an absent one is
        // made, as a well-formed document without frames.
        if (FILE* file = std::fopen(d_func()->outputXML.c_str(), "wx")) {
            std::fputs(MobileObjectXml::RootStartLine, file);
            std::fputs(MobileObjectXml::RootEndLine, file);
            std::fclose(file);
        }
        m_firstWrite = false;
        m_closed = true;
        return;
    }
    if (!openOutput())
        return;
    m_output << MobileObjectXml::RootEndLine;
    if (closeOutput()) {
        m_firstWrite = false;
        m_closed = true;
    }
}

bool SimpleXMLReaderWriterProcessXMLReaderWriter::applyXMLReader()
{
    SimpleXMLReaderWriterProcessXMLReaderWriterPrivate* d = d_func();
    d->physicalObjectList.clear();
    QList<QSharedPointer<vyrDataActor> > previous;
    previous.swap(d->actorList);

    if (d->inputDocument.documentElement().isNull()) {
        if (!m_emptyInputReported) {
            VYR_LOG(17) << "The mobile-object XML input holds no document: no actor can be read";
        }
        m_emptyInputReported = true;
        return false;
    }
    m_emptyInputReported = false;

    if (!(m_indexedDocument == d->inputDocument)) {
        m_frameIndex = MobileObjectXml::FrameIndex(d->inputDocument);
        m_indexedDocument = d->inputDocument;
    }
    const std::vector<MobileObjectXml::ReadMobile> mobiles = m_frameIndex.read(d->synchronizer.getFrameNumber());
    for (const MobileObjectXml::ReadMobile& m : mobiles) {
        const unsigned int id = static_cast<unsigned int>(m.id);
        QSharedPointer<vyrDataActor> actor;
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
        box3D.x2 = m.px + m.w3D;
        box3D.y2 = m.py + m.l3D;
        box3D.z2 = m.pz + m.h3D;
        const cv::Point3f position(m.px, m.py, m.pz);
        Information3D information;
        information.setHeight(m.h3D);
        information.setWidth(m.w3D);
        information.setDepth(m.l3D);
        information.setPosition(position);

        actor->setType(m.type);
        actor->setBoundingBox2D(box);
        actor->setBoundingBox3D(box3D);
        actor->setCurrentPosition(position);
        actor->setInformation3D(information);
        d->actorList.append(actor);

        QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
        object->setId(static_cast<int>(m_nextObjectId++));
        object->setType(m.type);
        object->setBoundingBox2D(box);
        object->setBoundingBox3D(box3D);
        d->physicalObjectList.append(object);
    }
    return false;
}
