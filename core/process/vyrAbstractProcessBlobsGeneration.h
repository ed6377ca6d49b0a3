#pragma once

#include "vyrAbstractProcess.h"

#include <QList>
#include <QSharedPointer>

class vyrDataBlob;
class vyrDataImage;

// The mask to cut, the limits handed to the implementation and the blobs.
class vyrAbstractProcessBlobsGenerationPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessBlobsGenerationPrivate() = default;
    vyrAbstractProcessBlobsGenerationPrivate(const vyrAbstractProcessBlobsGenerationPrivate&) = default;
    ~vyrAbstractProcessBlobsGenerationPrivate() override = default;

    QSharedPointer<vyrDataImage> segmentationImage;
    int minArea = 2000;
    int minDimension = 50;
    QList<QSharedPointer<vyrDataBlob> > blobs;
};

// Blob generation: blobs from a foreground mask.
class vyrAbstractProcessBlobsGeneration : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessBlobsGeneration();
    // Shares the mask and the blobs with the source; copies both limits.
    vyrAbstractProcessBlobsGeneration(const vyrAbstractProcessBlobsGeneration& other);
    ~vyrAbstractProcessBlobsGeneration() override;

    // True on success.
    virtual bool generate() = 0;

    void setSegmentationImage(QSharedPointer<vyrDataImage>& image);
    void setMinArea(int minArea);
    void setMinDimension(int minDimension);
    QList<QSharedPointer<vyrDataBlob> >& getBlobs();

protected:
    explicit vyrAbstractProcessBlobsGeneration(vyrAbstractProcessBlobsGenerationPrivate* dd,
                                               QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessBlobsGenerationPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessBlobsGenerationPrivate*>(d_ptr);
    }
    const vyrAbstractProcessBlobsGenerationPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessBlobsGenerationPrivate*>(d_ptr);
    }
};
