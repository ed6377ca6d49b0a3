#pragma once

#include "vyrAbstractProcess.h"

#include <QSharedPointer>

class vyrDataImage;

// The image to segment and the resulting foreground mask, which the
// implementation creates.
class vyrAbstractProcessSegmentationPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessSegmentationPrivate() = default;
    vyrAbstractProcessSegmentationPrivate(const vyrAbstractProcessSegmentationPrivate&) = default;
    ~vyrAbstractProcessSegmentationPrivate() override = default;

    QSharedPointer<vyrDataImage> acquisitionImage;
    QSharedPointer<vyrDataImage> segmentationImage;
};

// Segmentation: a foreground mask from a colour image.
class vyrAbstractProcessSegmentation : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessSegmentation();
    // Shares both images with the source.
    vyrAbstractProcessSegmentation(const vyrAbstractProcessSegmentation& other);
    ~vyrAbstractProcessSegmentation() override;

    // True on success.
    virtual bool segment() = 0;

    void setAcquisitionImage(QSharedPointer<vyrDataImage>& image);
    QSharedPointer<vyrDataImage>& getSegmentationImage();

protected:
    explicit vyrAbstractProcessSegmentation(vyrAbstractProcessSegmentationPrivate* dd,
                                            QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessSegmentationPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessSegmentationPrivate*>(d_ptr);
    }
    const vyrAbstractProcessSegmentationPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessSegmentationPrivate*>(d_ptr);
    }
};
