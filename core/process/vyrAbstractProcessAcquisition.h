#pragma once

#include "vyrAbstractProcess.h"

#include <QSharedPointer>

namespace cv {
class Mat;
}
class vyrAbstractDataStream;
class vyrDataImage;

// Inputs and outputs of an acquisition; the implementation creates the two
// image objects at its first acquisition and refills them afterwards.
class vyrAbstractProcessAcquisitionPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessAcquisitionPrivate() = default;
    vyrAbstractProcessAcquisitionPrivate(const vyrAbstractProcessAcquisitionPrivate&) = default;
    ~vyrAbstractProcessAcquisitionPrivate() override = default;

    QSharedPointer<vyrAbstractDataStream> stream;
    QSharedPointer<vyrDataImage> image;
    QSharedPointer<vyrDataImage> depth;
};

// Acquisition: frames of a stream into a colour and a depth image.
class vyrAbstractProcessAcquisition : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessAcquisition();
    // Shares the stream and both images with the source.
    vyrAbstractProcessAcquisition(const vyrAbstractProcessAcquisition& other);
    ~vyrAbstractProcessAcquisition() override;

    virtual void setStream(QSharedPointer<vyrAbstractDataStream>& stream);
    // True when a frame was acquired.
    virtual bool acquire();

    QSharedPointer<vyrDataImage>& getImage();
    QSharedPointer<vyrDataImage>& getDepth();
    // Hand a matrix to the existing colour or depth image object (no pixel
    // copy). Without an image object yet, nothing happens.
    void setImage(cv::Mat& image);
    void setDepth(cv::Mat& depth);

protected:
    explicit vyrAbstractProcessAcquisition(vyrAbstractProcessAcquisitionPrivate* dd,
                                           QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessAcquisitionPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessAcquisitionPrivate*>(d_ptr);
    }
    const vyrAbstractProcessAcquisitionPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessAcquisitionPrivate*>(d_ptr);
    }
};
