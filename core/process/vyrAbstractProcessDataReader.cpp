/*
 * Turns one stored record into a new blob or image object, chosen by the type name in the record.
 * The stream version restores the full value map, whereas the XML version restores a blob's first
 * entry as a rectangle and an image without content. An unknown type name gives null.
 */
#include "vyrAbstractProcessDataReader.h"

#include "vyrDataBlob.h"
#include "vyrDataImage.h"

#include <QDataStream>
#include <QDebug>
#include <QDomElement>
#include <QRect>
#include <QStringList>

namespace {
vyrAbstractData* createData(const QString& identifier)
{
    if (identifier == QLatin1String("vyrDataBlob"))
        return new vyrDataBlob;
    if (identifier == QLatin1String("vyrDataImage"))
        return new vyrDataImage;
    return nullptr;
}
} // namespace

vyrAbstractProcessDataReader::vyrAbstractProcessDataReader()
    : vyrAbstractProcess(new vyrAbstractProcessDataReaderPrivate, nullptr)
{
}

vyrAbstractProcessDataReader::vyrAbstractProcessDataReader(const vyrAbstractProcessDataReader& other)
    : vyrAbstractProcess(new vyrAbstractProcessDataReaderPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessDataReader::~vyrAbstractProcessDataReader() = default;

vyrAbstractData* vyrAbstractProcessDataReader::readData(QDataStream& stream)
{
    QString identifier;
    stream >> identifier;
    qDebug() << "\n this is the datatype: " << identifier;
    if (stream.status() != QDataStream::Ok)
        return nullptr;

    // The map is read whatever the identifier, so that the stream stands at
    // the next record. A map cut short reads as empty.
    QVariantMap map;
    stream >> map;
    if (stream.status() != QDataStream::Ok)
        map.clear();

    vyrAbstractData* data = createData(identifier);
    // An unknown identifier skips this, but its map has been consumed, so the following record can
    // still be read.
    if (data)
        data->setMap(map);
    return data;
}

vyrAbstractData* vyrAbstractProcessDataReader::readData(const QDomElement& element)
{
    const QString type = element.attribute(QStringLiteral("dataType"));
    if (type == QLatin1String("vyrDataBlob")) {
        auto* blob = new vyrDataBlob;
        const QDomElement entry = element.firstChild().toElement();
        const QString value = entry.attribute(QStringLiteral("value"));
        qDebug() << "\n content of xml data entry: " << value;
        // Empty parts are kept so that later numbers do not shift: "5  7 8", with two blanks,
        // gives 5, 0, 7, 8. Missing or unreadable numbers are 0 and extra ones are ignored.
        const QStringList items = value.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        int numbers[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && i < items.size(); ++i)
            numbers[i] = items.at(i).toInt();
        const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
        const QString key = entry.attribute(QStringLiteral("key"), QStringLiteral("noKey"));
        QVariantMap map;
        map.insert(key, rect);
        blob->setMap(map);
        return blob;
    }
    // The writer leaves the value text empty for types other than QRect, so the image comes back
    // as constructed.
    if (type == QLatin1String("vyrDataImage"))
        return new vyrDataImage;
    return nullptr;
}
