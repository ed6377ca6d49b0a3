/*
 * Stores old history frames as a sequence of binary records in a temporary file and rebuilds them
 * on request. Each record starts with its kind and camera, followed by a body whose fields carry
 * no names or lengths of their own, so every writer and its reader must agree on order, width and
 * float precision. Writing goes through one long-lived stream, while reading opens the same file a
 * second time. The first failure is kept in `good`, after which further writes and read-backs are
 * refused.
 */
#include "HistorySpill.h"

#include "FusionHistory.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"

#include <QDir>
#include <QFile>

namespace {

// The values are written to the file as the first byte of each record.
enum Record : quint8 { FrameRecord = 1, ReferenceStampRecord = 2 };

void writeStamp(QDataStream& out, const CSynchronizer& stamp)
{
    out << stamp.getDateTime() << quint32(stamp.getFrameNumber());
}

CSynchronizer readStamp(QDataStream& in)
{
    QDateTime dateTime;
    quint32 frame = 0;
    in >> dateTime >> frame;
    CSynchronizer stamp;
    stamp.setDateTime(dateTime);
    stamp.setFrameNumber(frame);
    return stamp;
}

// The field order is the format: readActor has to take the same fields in the same order. The
// fixed-width casts keep the size independent of the getters' types.
void writeActor(QDataStream& out, const vyrDataActor& actor)
{
    const cv::Point3f p = actor.getCurrentPosition();
    const cv::Rect box = actor.getBoundingBox2D();
    const auto linked = actor.getLinkedPhysicalObjectList();
    const bool hasLinked = !linked.empty() && linked.front();
    out << quint32(actor.getIdent()) << QByteArray::fromStdString(actor.getType())
        << quint32(actor.getCameraId()) << p.x << p.y << p.z << qint32(box.x) << qint32(box.y)
        << qint32(box.width) << qint32(box.height) << actor.getReliability();
    writeStamp(out, actor.getSync());
    // The id is written even without a linked object, as -1, so the reader can take both fields
    // unconditionally.
    out << hasLinked << qint32(hasLinked ? linked.front()->id : -1);
}

QSharedPointer<vyrDataActor> readActor(QDataStream& in)
{
    quint32 ident = 0, camera = 0;
    QByteArray type;
    float x = 0, y = 0, z = 0;
    qint32 bx = 0, by = 0, bw = 0, bh = 0;
    // The stream's single precision stores a double in four bytes, so a reliability of 0.1 comes
    // back as about 0.1000000015.
    double reliability = 0;
    in >> ident >> type >> camera >> x >> y >> z >> bx >> by >> bw >> bh >> reliability;
    const CSynchronizer stamp = readStamp(in);
    bool hasLinked = false;
    qint32 linkedId = -1;
    in >> hasLinked >> linkedId;
    QSharedPointer<vyrDataActor> actor(new vyrDataActor());
    actor->setIdent(ident);
    actor->setType(type.toStdString());
    actor->setCameraId(camera);
    actor->setCurrentPosition(cv::Point3f(x, y, z));
    actor->setBoundingBox2D(cv::Rect(bx, by, bw, bh));
    actor->setReliability(reliability);
    actor->setSync(stamp);
    // The node is rebuilt with its id alone; its links to other nodes are not in the record.
    if (hasLinked) {
        QSharedPointer<vyrDataLinkedPhysicalObject> node(new vyrDataLinkedPhysicalObject());
        node->id = linkedId;
        actor->addLinkedPhysicalObject(node);
    }
    return actor;
}

} // namespace

HistorySpill::HistorySpill() : file(QDir(QDir::tempPath()).filePath(QStringLiteral("vyr-fusion-history-XXXXXX")))
{
    // The X letters of the template are replaced on opening to make the name unique. If opening
    // fails, `good` stays false and nothing is written.
    good = file.open();
    out.setDevice(&file);
    // Must match the setting in readInto, or the reader would take eight bytes for a value stored
    // in four.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

bool HistorySpill::ok() const
{
    return good;
}

bool HistorySpill::writeFrame(int camera, unsigned int ownFrame, const SpTPOList& actors, bool hasReference,
                              const CSynchronizer& referenceStamp)
{
    if (!good || camera < 0 || camera > 1)
        return false;
    // Null actors are skipped, so they are counted out first: a list of three with one null is
    // written with count 2, and the reader expects exactly that many.
    quint32 count = 0;
    for (const auto& actor : actors)
        if (actor)
            ++count;
    out << quint8(FrameRecord) << qint32(camera) << quint32(ownFrame) << count;
    for (const auto& actor : actors)
        if (actor)
            writeActor(out, *actor);
    out << hasReference;
    if (hasReference)
        writeStamp(out, referenceStamp);
    // Frames are counted only when the stream reports no error; framesWritten relies on this.
    good = out.status() == QDataStream::Ok;
    if (good)
        ++frames[camera];
    return good;
}

// Adds a record but leaves the frame count alone, as no actors are stored here.
bool HistorySpill::writeReferenceStamp(int camera, int referenceFrame, const CSynchronizer& ownStamp)
{
    if (!good || camera < 0 || camera > 1)
        return false;
    out << quint8(ReferenceStampRecord) << qint32(camera) << qint32(referenceFrame);
    writeStamp(out, ownStamp);
    good = out.status() == QDataStream::Ok;
    return good;
}

bool HistorySpill::readInto(FusionHistory& history)
{
    // Written bytes may still sit in the file's buffer, where the second handle opened below would
    // not see them.
    if (!good || !file.flush())
        return false;
    // A separate handle leaves the write position alone, so more frames can be added after a
    // read-back.
    QFile spilled(file.fileName());
    if (!spilled.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&spilled);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    while (!in.atEnd() && in.status() == QDataStream::Ok) {
        quint8 kind = 0;
        qint32 camera = 0;
        in >> kind >> camera;
        // The camera is used as an array index below, so a damaged value ends the reading here.
        if (camera < 0 || camera > 1)
            return false;
        if (kind == FrameRecord) {
            quint32 ownFrame = 0, count = 0;
            in >> ownFrame >> count;
            SpTPOList actors;
            // The status test stops the loop soon after the data runs out, however large a damaged
            // count is.
            for (quint32 k = 0; k < count && in.status() == QDataStream::Ok; ++k)
                actors.push_back(readActor(in));
            bool hasReference = false;
            in >> hasReference;
            history.actorsByFrame[camera][ownFrame] = std::move(actors);
            if (hasReference)
                history.syncByOwnFrame[camera][static_cast<int>(ownFrame)] = readStamp(in);
        } else if (kind == ReferenceStampRecord) {
            qint32 referenceFrame = 0;
            in >> referenceFrame;
            history.syncByReferenceFrame[camera][referenceFrame] = readStamp(in);
        } else {
            return false;
        }
    }
    // A record cut short sets the status to an error, so the result is false although earlier
    // records have been filed.
    return in.status() == QDataStream::Ok;
}

std::size_t HistorySpill::framesWritten(int camera) const
{
    return camera == 0 || camera == 1 ? frames[camera] : 0;
}
