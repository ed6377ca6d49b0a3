#pragma once

#include "mroAbstractData.h"
#include "vyrAbstractDataCalibration.h"

#include <QString>
#include <QUrl>

class vyrAbstractDataStreamPrivate : public mroAbstractDataPrivate
{
public:
    vyrAbstractDataStreamPrivate() = default;
    vyrAbstractDataStreamPrivate(const vyrAbstractDataStreamPrivate&) = default;
    ~vyrAbstractDataStreamPrivate() override = default;

    QUrl url;
    QString device = QStringLiteral("Default");
    QString streamName = QStringLiteral("Default");
    vyrAbstractDataCalibration cameraCalibration;
};

// Where frames come from: a URL (a recorded video source) or a device string
// ("ASUS_0", "KINECT_0"), a stream name and the camera's calibration. Handed
// to an acquisition process through a QSharedPointer.
class vyrAbstractDataStream : public mroAbstractData
{
    Q_OBJECT
public:
    vyrAbstractDataStream();
    vyrAbstractDataStream(const vyrAbstractDataStream& other);
    ~vyrAbstractDataStream() override;

    vyrAbstractDataStream& operator=(const vyrAbstractDataStream& other);

    vyrAbstractDataStream* clone() const override;

    using mroAbstractData::copy;
    // Copies URL, device, stream name and calibration, unchecked, from
    // another stream description.
    virtual void copy(const mroAbstractData& other);

    virtual const QUrl& url() const;
    // Refuses an invalid URL; a URL equal to the stored one changes nothing.
    virtual void url(const QUrl& url);
    virtual QString device() const;
    // Refuses an empty string; a string equal to the stored one changes
    // nothing.
    virtual void device(QString device);
    virtual QString streamName() const;
    virtual void streamName(QString name);
    virtual vyrAbstractDataCalibration getCameraCalibration() const;
    virtual void setCameraCalibration(vyrAbstractDataCalibration& calibration);

    // Hooks for implementations that know their frame rate and resolution;
    // here they only report that they are defaults.
    virtual int fps() const;
    virtual void fps(int fps);
    virtual QString resolution() const;
    virtual void resolution(QString resolution);

private:
    vyrAbstractDataStreamPrivate* d() { return static_cast<vyrAbstractDataStreamPrivate*>(d_ptr); }
    const vyrAbstractDataStreamPrivate* d() const
    {
        return static_cast<const vyrAbstractDataStreamPrivate*>(d_ptr);
    }
};
