/*
 * Puts video files, ordinary cameras and OpenNI cameras behind one capture interface. open() picks
 * the kind of source and keeps it only if it opened; the other calls are forwarded to it. With no
 * source they report failure through their results: false, an emptied image or 0.0.
 */
#include "opencvAcquisitionCapture.h"

#include "vyrOpenNICapture.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

class opencvAcquisitionCapture::Source
{
public:
    virtual ~Source() = default;
    virtual bool isOpened() const = 0;
    virtual bool grab() = 0;
    virtual bool retrieve(cv::Mat& image, int channel) = 0;
    virtual double get(int property) const = 0;
};

namespace {

// OpenCV's own video capture. Its back-ends report failures by return value;
// an exception from one of them is taken as a failure as well.
class VideoSource : public opencvAcquisitionCapture::Source
{
public:
    // A template, so that file names and camera indexes share the same exception handling.
    template <typename Name>
    bool open(const Name& name)
    {
        try {
            return capture.open(name);
        } catch (const cv::Exception&) {
            return false;
        }
    }
    bool isOpened() const override { return capture.isOpened(); }
    bool grab() override
    {
        try {
            return capture.grab();
        } catch (const cv::Exception&) {
            return false;
        }
    }
    bool retrieve(cv::Mat& image, int channel) override
    {
        try {
            if (capture.retrieve(image, channel))
                return true;
        } catch (const cv::Exception&) {
        }
        // Reached after a false return as well as after an exception; emptying the image keeps the
        // caller from taking an earlier frame for a new one.
        image.release();
        return false;
    }
    double get(int property) const override
    {
        try {
            return capture.get(property);
        } catch (const cv::Exception&) {
            return 0.0;
        }
    }

private:
    cv::VideoCapture capture;
};

class OpenNISource : public opencvAcquisitionCapture::Source
{
public:
    bool open(int index) { return camera.open(index); }
    bool isOpened() const override { return camera.isOpened(); }
    bool grab() override { return camera.grab(); }
    bool retrieve(cv::Mat& image, int channel) override { return camera.retrieve(image, channel); }
    double get(int property) const override { return camera.get(property); }

private:
    vyrOpenNICapture camera;
};

bool isOpenNIIndex(int index)
{
    // Ten indexes for each domain: 900 to 909 and 910 to 919. 920 therefore goes to OpenCV's own
    // capture.
    return index >= vyrOpenNICapture::KinectDomain && index < vyrOpenNICapture::AsusDomain + 10;
}

} // namespace

opencvAcquisitionCapture::opencvAcquisitionCapture() = default;
opencvAcquisitionCapture::~opencvAcquisitionCapture() = default;
// Copies share one source, so a grab() through one advances the other too. release() or open() on
// one copy only drops its own reference, and the source lives until the last copy lets go.
opencvAcquisitionCapture::opencvAcquisitionCapture(const opencvAcquisitionCapture&) = default;
opencvAcquisitionCapture& opencvAcquisitionCapture::operator=(const opencvAcquisitionCapture&) = default;

bool opencvAcquisitionCapture::open(const std::string& filename)
{
    // The old source is dropped first, so a failed open leaves this object closed rather than
    // still on the previous video.
    release();
    auto source = std::make_shared<VideoSource>();
    if (!source->open(filename))
        return false;
    m_source = source;
    return true;
}

bool opencvAcquisitionCapture::open(int index)
{
    release();
    // The index alone decides the back-end; when an OpenNI camera fails to open, OpenCV's capture
    // is not tried instead.
    if (isOpenNIIndex(index)) {
        auto source = std::make_shared<OpenNISource>();
        if (!source->open(index))
            return false;
        m_source = source;
        return true;
    }
    auto source = std::make_shared<VideoSource>();
    if (!source->open(index))
        return false;
    m_source = source;
    return true;
}

bool opencvAcquisitionCapture::isOpened() const
{
    return m_source && m_source->isOpened();
}

void opencvAcquisitionCapture::release()
{
    m_source.reset();
}

bool opencvAcquisitionCapture::grab()
{
    return m_source && m_source->grab();
}

bool opencvAcquisitionCapture::retrieve(cv::Mat& image, int channel)
{
    // Empties the image here too, so a failed call looks the same as one on a failing VideoSource.
    if (!m_source) {
        image.release();
        return false;
    }
    return m_source->retrieve(image, channel);
}

double opencvAcquisitionCapture::get(int property) const
{
    return m_source ? m_source->get(property) : 0.0;
}
