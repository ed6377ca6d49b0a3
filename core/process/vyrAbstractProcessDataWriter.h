#pragma once

#include "vyrAbstractProcess.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class vyrAbstractData;

// The object to write.
class vyrAbstractProcessDataWriterPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessDataWriterPrivate() = default;
    // A copy keeps the base part and starts without an object.
    explicit vyrAbstractProcessDataWriterPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessDataWriterPrivate() override = default;

    QSharedPointer<vyrAbstractData> data;
    // Whether the last record reached the data-record file.
    bool recordWritten = false;
};

// Writes one data object as a "Data" element of a document and appends the
// same record (identifier and value map) to the data-record file
// "dataflow.dat" in the current working directory.
class vyrAbstractProcessDataWriter : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessDataWriter();
    vyrAbstractProcessDataWriter(const vyrAbstractProcessDataWriter& other);
    ~vyrAbstractProcessDataWriter() override;

    void setData(const QSharedPointer<vyrAbstractData>& data);
    // Builds the "Data" element in the document (at its top level, for the
    // caller to move) and appends the binary record. Without an object it
    // returns a null element and writes nothing.
    QDomElement writeData(QDomDocument& document);
    // Appends the binary record; false when there is no object or the file
    // could not be opened or written.
    bool writeDataBin();
    // Whether the record of the last writeData or writeDataBin reached the file.
    bool lastRecordWritten() const;
    // The value text of an entry of the given type name: for "QRect" the
    // left, top, width and height of the map's first value; otherwise empty.
    QString getDataType(QMap<QString, QVariant>& map, QString& typeName);

protected:
    explicit vyrAbstractProcessDataWriter(vyrAbstractProcessDataWriterPrivate* dd, QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    // The value text of one value of the given type name.
    static QString valueText(const QVariant& value, const QString& typeName);

    vyrAbstractProcessDataWriterPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessDataWriterPrivate*>(d_ptr);
    }
    const vyrAbstractProcessDataWriterPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessDataWriterPrivate*>(d_ptr);
    }
};
