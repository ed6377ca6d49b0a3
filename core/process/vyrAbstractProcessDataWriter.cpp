/*
 * Writes the current data object twice: as an XML element for the index and as a binary record at
 * the end of a record file. setData() comes first, then writeData() builds the element and calls
 * writeDataBin() itself; calling both would store the record twice. The outcome of the binary part
 * is kept in recordWritten.
 */
#include "vyrAbstractProcessDataWriter.h"

#include "vyrAbstractData.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QRect>

namespace {
// A relative name, so the file lands in the process's working directory and is shared by the
// writers running there.
const char* const kRecordFile = "dataflow.dat";
}

vyrAbstractProcessDataWriter::vyrAbstractProcessDataWriter()
    : vyrAbstractProcess(new vyrAbstractProcessDataWriterPrivate, nullptr)
{
}

vyrAbstractProcessDataWriter::vyrAbstractProcessDataWriter(const vyrAbstractProcessDataWriter& other)
    : vyrAbstractProcess(new vyrAbstractProcessDataWriterPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessDataWriter::~vyrAbstractProcessDataWriter() = default;

void vyrAbstractProcessDataWriter::setData(const QSharedPointer<vyrAbstractData>& data)
{
    d_func()->data = data;
}

QDomElement vyrAbstractProcessDataWriter::writeData(QDomDocument& document)
{
    vyrAbstractProcessDataWriterPrivate* d = d_func();
    // Reset before the null check, so that lastRecordWritten() does not repeat the result of an
    // earlier object.
    d->recordWritten = false;
    if (!d->data)
        return QDomElement();

    QDomElement element = document.createElement(QStringLiteral("Data"));
    element.setAttribute(QStringLiteral("dataType"), d->data->identifier());
    document.appendChild(element);

    // QMap iterates in ascending key order. Each entry shows its own value.
    const QVariantMap map = d->data->getMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString typeName = QString::fromLatin1(it.value().typeName());
        QDomElement entry = document.createElement(QStringLiteral("entry"));
        entry.setAttribute(QStringLiteral("key"), it.key());
        entry.setAttribute(QStringLiteral("type"), typeName);
        entry.setAttribute(QStringLiteral("value"), valueText(it.value(), typeName));
        element.appendChild(entry);
    }
    qDebug() << "\n xml entry added";

    // A failed record does not stop the element from being returned; the caller learns of it from
    // lastRecordWritten().
    writeDataBin();
    return element;
}

bool vyrAbstractProcessDataWriter::writeDataBin()
{
    vyrAbstractProcessDataWriterPrivate* d = d_func();
    d->recordWritten = false;
    if (!d->data)
        return false;

    QFile file(QString::fromLatin1(kRecordFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;

    // The record is built in memory first, so that it reaches the file in one
    // write or not at all.
    QByteArray record;
    {
        QDataStream stream(&record, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_8);
        // Identifier, then map, in the stream version set above: readData() and readRecords() rely
        // on the same order and version.
        stream << d->data->identifier() << d->data->getMap();
    }
    // The flush brings out write errors that buffering would hide. This result is taken before
    // close(), and the error is read after it, so a failing close counts too.
    const bool ok = file.write(record) == record.size() && file.flush();
    file.close();
    d->recordWritten = ok && file.error() == QFileDevice::NoError;
    return d->recordWritten;
}

bool vyrAbstractProcessDataWriter::lastRecordWritten() const
{
    return d_func()->recordWritten;
}

QString vyrAbstractProcessDataWriter::getDataType(QMap<QString, QVariant>& map, QString& typeName)
{
    // The value of the smallest key is used. An empty map gives an invalid variant, which for the
    // type name "QRect" becomes "0 0 0 0".
    return valueText(map.isEmpty() ? QVariant() : map.first(), typeName);
}

QString vyrAbstractProcessDataWriter::valueText(const QVariant& value, const QString& typeName)
{
    if (typeName != QLatin1String("QRect"))
        return QString();
    QRect rect;
    if (value.type() == QVariant::Rect)
        rect = value.toRect();
    else if (value.canConvert<QRect>())
        rect = value.value<QRect>();
    // Width and height, not right and bottom: a rectangle at 10, 20 sized 30 by 40 gives "10 20 30
    // 40", which the reader passes straight to the QRect constructor.
    return QStringLiteral("%1 %2 %3 %4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}
