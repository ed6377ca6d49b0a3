#pragma once

#include "vyrAbstractProcess.h"

#include <QFile>
#include <QList>
#include <QString>

class vyrAbstractData;
class vyrAbstractProcessDataReader;

// The index file, the owned record reader, the recording location and the
// list that getDataFlow() fills. Implementations derive their private parts
// from it.
class vyrAbstractProcessDataFlowReaderPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessDataFlowReaderPrivate();
    // A copy keeps the base part only: no file name, no location, an empty
    // list and a record reader of its own.
    explicit vyrAbstractProcessDataFlowReaderPrivate(const vyrAbstractProcessPrivate& base);
    ~vyrAbstractProcessDataFlowReaderPrivate() override;

    QFile file;
    vyrAbstractProcessDataReader* dataReader;
    QString dir;
    QList<vyrAbstractData*> dataFlow;
};

// Replays a recorded data flow. The family's own reading takes the records
// of a data-record file or the "Data" elements of one frame of an index.
class vyrAbstractProcessDataFlowReader : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessDataFlowReader();
    vyrAbstractProcessDataFlowReader(const vyrAbstractProcessDataFlowReader& other);
    ~vyrAbstractProcessDataFlowReader() override;

    // Whether the recorded colour image is loaded.
    bool readRGB = true;
    // The wanted start and stop stamps of a replay, for implementations.
    int wantedStartYear = 0;
    int wantedStartMonth = 0;
    int wantedStartDay = 0;
    int wantedStartHour = 0;
    int wantedStartMinute = 0;
    int wantedStartSecond = 0;
    int wantedStartMillisecond = 0;
    int wantedStopYear = 0;
    int wantedStopMonth = 0;
    int wantedStopDay = 0;
    int wantedStopHour = 0;
    int wantedStopMinute = 0;
    int wantedStopSecond = 0;
    int wantedStopMillisecond = 0;

    // Reads every record of the data-record file named by the location into
    // the reader's list (emptied first) and returns it. The objects are new
    // and belong to the caller.
    virtual QList<vyrAbstractData*>& getDataFlow();
    virtual bool HasReachedWantedStartTime();
    virtual bool HasReachedWantedStopTime();

    void setDir(const QString& dir);
    QString getDir();
    // Names the index file; false (and a message) when it does not exist.
    bool setFile(const QString& name);
    QString getFile();
    // Every record of the file whose path is the location followed directly
    // by the index file name, in a new list.
    QList<vyrAbstractData*> getDataFlow_fromBin();
    // Appends the objects of every frame of the index whose frame number is
    // frameNumber; false when the index cannot be opened or parsed.
    bool getDataFlow(QList<vyrAbstractData*>& list, int frameNumber);

protected:
    explicit vyrAbstractProcessDataFlowReader(vyrAbstractProcessDataFlowReaderPrivate* dd,
                                              QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessDataFlowReaderPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessDataFlowReaderPrivate*>(d_ptr);
    }
    const vyrAbstractProcessDataFlowReaderPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessDataFlowReaderPrivate*>(d_ptr);
    }
    void readRecords(const QString& path, QList<vyrAbstractData*>& list);
};
