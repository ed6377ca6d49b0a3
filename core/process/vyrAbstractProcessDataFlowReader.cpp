/*
 * Reads recorded data objects back, either from a binary record file or from an XML index. The
 * binary path runs through readRecords(), which feeds a stream to the owned record reader; the
 * index path parses the whole XML, picks the frames with the wanted number and hands their data
 * elements to the same record reader. Location and index name have to be set before reading. The
 * lists hold raw pointers, null where a record names an unknown type.
 */
#include "vyrAbstractProcessDataFlowReader.h"

#include "vyrAbstractData.h"
#include "vyrAbstractProcessDataReader.h"
#include "vyrNestingDepth.h"

#include <QDataStream>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QTime>

vyrAbstractProcessDataFlowReaderPrivate::vyrAbstractProcessDataFlowReaderPrivate()
    : dataReader(new vyrAbstractProcessDataReader)
{
}

vyrAbstractProcessDataFlowReaderPrivate::vyrAbstractProcessDataFlowReaderPrivate(
    const vyrAbstractProcessPrivate& base)
    : vyrAbstractProcessPrivate(base), dataReader(new vyrAbstractProcessDataReader)
{
}

vyrAbstractProcessDataFlowReaderPrivate::~vyrAbstractProcessDataFlowReaderPrivate()
{
    delete dataReader;
}

vyrAbstractProcessDataFlowReader::vyrAbstractProcessDataFlowReader()
    : vyrAbstractProcess(new vyrAbstractProcessDataFlowReaderPrivate, nullptr)
{
}

// The cast to the base part selects the constructor that starts without file name and list; the
// QFile member rules out a plain copy of the derived part.
vyrAbstractProcessDataFlowReader::vyrAbstractProcessDataFlowReader(const vyrAbstractProcessDataFlowReader& other)
    : vyrAbstractProcess(new vyrAbstractProcessDataFlowReaderPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent()),
      readRGB(other.readRGB)
{
}

vyrAbstractProcessDataFlowReader::~vyrAbstractProcessDataFlowReader() = default;

void vyrAbstractProcessDataFlowReader::readRecords(const QString& path, QList<vyrAbstractData*>& list)
{
    QFile file(path);
    // A file that cannot be opened leaves the list as it was, so the caller cannot tell it from a
    // file without records.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    // A damaged record stops the reading: what follows it cannot be trusted
    // to start a record.
    while (!file.atEnd() && stream.status() == QDataStream::Ok)
        list.append(d_func()->dataReader->readData(stream));
    file.close();
}

QList<vyrAbstractData*>& vyrAbstractProcessDataFlowReader::getDataFlow()
{
    vyrAbstractProcessDataFlowReaderPrivate* d = d_func();
    // Drops the pointers without deleting the objects, which belong to the earlier caller. The
    // reference returned is to this same list, so the next call empties it.
    d->dataFlow.clear();
    readRecords(d->dir, d->dataFlow);
    return d->dataFlow;
}

bool vyrAbstractProcessDataFlowReader::HasReachedWantedStartTime()
{
    return false;
}

bool vyrAbstractProcessDataFlowReader::HasReachedWantedStopTime()
{
    return false;
}

void vyrAbstractProcessDataFlowReader::setDir(const QString& dir)
{
    d_func()->dir = dir;
}

QString vyrAbstractProcessDataFlowReader::getDir()
{
    return d_func()->dir;
}

bool vyrAbstractProcessDataFlowReader::setFile(const QString& name)
{
    vyrAbstractProcessDataFlowReaderPrivate* d = d_func();
    // The name is stored before the check, so getFile() returns it even after a false result.
    d->file.setFileName(name);
    if (!d->file.exists()) {
        qDebug() << "\n error xml file !exist ";
        return false;
    }
    return true;
}

QString vyrAbstractProcessDataFlowReader::getFile()
{
    return d_func()->file.fileName();
}

QList<vyrAbstractData*> vyrAbstractProcessDataFlowReader::getDataFlow_fromBin()
{
    vyrAbstractProcessDataFlowReaderPrivate* d = d_func();
    // No separator is added: "rec/" and "a.dat" give "rec/a.dat", but "rec" gives "reca.dat".
    const QString path = d->dir + d->file.fileName();
    qDebug() << QStringLiteral("/n filename absolute: ") + path;
    QList<vyrAbstractData*> list;
    readRecords(path, list);
    return list;
}

bool vyrAbstractProcessDataFlowReader::getDataFlow(QList<vyrAbstractData*>& list, int frameNumber)
{
    vyrAbstractProcessDataFlowReaderPrivate* d = d_func();
    if (!d->file.open(QIODevice::ReadOnly)) {
        qDebug() << "error opening xml file ";
        return false;
    }
    const QByteArray bytes = d->file.readAll();
    // The QFile is a member and cannot be opened twice, so it is closed before the early returns
    // below.
    d->file.close();
    if (vyrNestingDepth::xml(bytes) > vyrNestingDepth::maxDepth) {
        qDebug().noquote() << QString::fromStdString(vyrNestingDepth::tooDeepMessage(d->file.fileName().toStdString()));
        return false;
    }
    QDomDocument document;
    QString errorText;
    int errorLine = 0;
    int errorColumn = 0;
    if (!document.setContent(bytes, &errorText, &errorLine, &errorColumn)) {
        qDebug() << "\n xml file content problem...";
        qDebug() << errorText << "  " << errorLine << "  " << errorColumn << "  ";
        return false;
    }

    const QDomElement root = document.documentElement();
    for (QDomElement frame = root.firstChild().toElement(); !frame.isNull();
         frame = frame.nextSibling().toElement()) {
        // A missing or unreadable number counts as 0 and so matches a request for frame 0. The
        // scan goes on after a match, so frames sharing a number add their objects to the same
        // list.
        if (frame.attribute(QStringLiteral("frameNumber"), QStringLiteral("0")).toInt() != frameNumber)
            continue;

        // Children are taken by position, in the order writeDataFlow() appends them: parameters,
        // stamp, then the data elements. The first two are just logged.
        const QDomElement parameters = frame.firstChild().toElement();
        qDebug() << "\n nodeName: " << parameters.tagName();
        qDebug() << "\n parameters file: " << parameters.attribute(QStringLiteral("file"));

        const QDomElement stamp = parameters.nextSibling().toElement();
        qDebug() << "\n nodeName: " << stamp.tagName();
        const auto number = [&stamp](const char* name) {
            return stamp.attribute(QString::fromLatin1(name), QStringLiteral("0")).toInt();
        };
        const QTime time(number("timeHour"), number("timeMin"), number("timeSec"), number("timeMs"));
        qDebug() << "\n hour: " << number("timeHour");
        qDebug() << "\n dataTime: " << time.toString(QStringLiteral("hh:mm:ss"));

        QDomElement data = stamp.nextSibling().toElement();
        qDebug() << "\n nodeName: " << data.tagName();
        for (; !data.isNull(); data = data.nextSibling().toElement())
            list.append(d->dataReader->readData(data));
    }
    // Also true when no frame has the number; the list is then unchanged.
    return true;
}
