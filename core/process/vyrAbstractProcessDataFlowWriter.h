#pragma once

#include "vyrAbstractProcess.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QList>
#include <QSharedPointer>

#include <memory>

class vyrAbstractData;
class vyrAbstractProcessDataWriter;
class vyrDataFlowIndexFile;

// The index file, the objects to write, the owned record writer and the
// index document. Implementations derive their private parts from it.
class vyrAbstractProcessDataFlowWriterPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessDataFlowWriterPrivate();
    // A copy takes the index file name, the list (objects shared) and the
    // document (tree shared), and gets a record writer of its own.
    vyrAbstractProcessDataFlowWriterPrivate(const vyrAbstractProcessDataFlowWriterPrivate& other);
    ~vyrAbstractProcessDataFlowWriterPrivate() override;

    QFile file;
    QList<QSharedPointer<vyrAbstractData> > dataFlow;
    vyrAbstractProcessDataWriter* dataWriter;
    QDomDocument document;

    // What the index file holds as last written by this object, so that a
    // frame is appended without reading and rewriting the whole file.
    std::unique_ptr<vyrDataFlowIndexFile> indexFile;
};

// Records a data flow: per frame an index XML gets one "Frame" element
// (stamp and one "Data" record per object) and every object's record is
// appended to "dataflow.dat".
class vyrAbstractProcessDataFlowWriter : public vyrAbstractProcess
{
    Q_OBJECT
public:
    // Writes "forcing param" and, when standard input is a terminal, waits
    // for one character before setting the public defaults.
    vyrAbstractProcessDataFlowWriter();
    vyrAbstractProcessDataFlowWriter(const vyrAbstractProcessDataFlowWriter& other);
    ~vyrAbstractProcessDataFlowWriter() override;

    // Settings read by implementations; the family's own writing ignores them.
    bool recordRGB = true;
    int bufferSize = 1;
    int cameraType = 1;
    bool motionDetection = false;

    // Replaces the list and writes "dataflow setted".
    virtual void setDataFlow(const QList<QSharedPointer<vyrAbstractData> >& dataFlow);
    // Appends one object; the list is never emptied by the family itself.
    virtual void setDataFlow(const QSharedPointer<vyrAbstractData>& data);
    // Adds a frame for the current stamp and list to the index file and
    // appends each object's record. False when the index could not be read,
    // parsed or replaced, or a record could not be written.
    virtual bool writeDataFlow();

    void setFilePath(const QFile& file);
    QFile& getFilePath();
    // The "Synchronization" element of the current stamp, not attached.
    QDomElement setTimeStampElement();
    // A new index file holding only the empty root.
    void xmlGen();

protected:
    explicit vyrAbstractProcessDataFlowWriter(vyrAbstractProcessDataFlowWriterPrivate* dd,
                                              QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessDataFlowWriterPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessDataFlowWriterPrivate*>(d_ptr);
    }
    const vyrAbstractProcessDataFlowWriterPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessDataFlowWriterPrivate*>(d_ptr);
    }
};
