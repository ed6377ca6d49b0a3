#pragma once

#include "opencvAcquisitionCapture.h"
#include "vyrAbstractProcessAcquisition.h"

#include <QDateTime>

class mroAbstractProcess;

class opencvProcessAcquisitionPrivate : public vyrAbstractProcessAcquisitionPrivate
{
public:
    opencvProcessAcquisitionPrivate() = default;
    // Shares the stream, the images and the open source; the start date is
    // not carried over.
    opencvProcessAcquisitionPrivate(const opencvProcessAcquisitionPrivate& other);
    ~opencvProcessAcquisitionPrivate() override;

    // The opened source: closed until a stream is set.
    opencvAcquisitionCapture capture;
    // Outcome of the last acquire().
    bool acquired = true;
    // The source is an OpenNI camera.
    bool openNI = false;
    // The camera's time position is in microseconds.
    bool microsecondClock = false;
    // Local date-time taken at the first acquisition.
    QDateTime startDate;
    bool dateInitialised = false;
};

// Acquisition through OpenCV's video capture: an OpenNI depth camera named by
// the stream's device string ("KINECT_n", "ASUS_n"), or a video file, image
// sequence or stream address named by the stream's URL. Each acquire() grabs
// one frame, stamps it and delivers the colour image and, from a camera, the
// depth image (16-bit millimetres).
class opencvProcessAcquisition : public vyrAbstractProcessAcquisition
{
    Q_OBJECT
public:
    opencvProcessAcquisition();
    opencvProcessAcquisition(const opencvProcessAcquisition& other);
    ~opencvProcessAcquisition() override;

    // Registers the process type with the process factory.
    static bool registered();

    // Chooses and opens the source; a null stream is ignored, an unsupported
    // device string is refused and keeps the stream set before.
    void setStream(QSharedPointer<vyrAbstractDataStream>& stream) override;
    // Grabs, stamps and delivers one frame; true when a stream was set and a
    // frame was grabbed.
    bool acquire() override;

    // Takes the start date and puts the stamp at its origin (frame 0).
    void init();

private:
    opencvProcessAcquisitionPrivate* d_func() { return static_cast<opencvProcessAcquisitionPrivate*>(d_ptr); }
    const opencvProcessAcquisitionPrivate* d_func() const
    {
        return static_cast<const opencvProcessAcquisitionPrivate*>(d_ptr);
    }
};

// The process factory's creator of "opencvProcessAcquisition".
mroAbstractProcess* createOpencvProcessAcquisition();
