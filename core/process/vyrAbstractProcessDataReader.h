#pragma once

#include "vyrAbstractProcess.h"

class QDataStream;
class QDomElement;
class vyrAbstractData;

// The record reader keeps no fields of its own.
class vyrAbstractProcessDataReaderPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessDataReaderPrivate() = default;
    explicit vyrAbstractProcessDataReaderPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessDataReaderPrivate() override = default;
};

// Rebuilds a data object from a record of the data-record file or from a
// "Data" element. Records name "vyrDataBlob" or "vyrDataImage"; any other
// identifier gives null. The caller owns the object returned.
class vyrAbstractProcessDataReader : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessDataReader();
    vyrAbstractProcessDataReader(const vyrAbstractProcessDataReader& other);
    ~vyrAbstractProcessDataReader() override;

    // Reads one record (identifier, then value map) and leaves the stream at
    // the next record. A record cut inside its identifier gives null, one cut
    // inside its map an object with an empty map; the stream's status tells.
    vyrAbstractData* readData(QDataStream& stream);
    // A blob's rectangle is read from its first entry as left, top, width and
    // height, as the writer writes it.
    vyrAbstractData* readData(const QDomElement& element);

protected:
    explicit vyrAbstractProcessDataReader(vyrAbstractProcessDataReaderPrivate* dd, QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
