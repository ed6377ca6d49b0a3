/*
 * Drives an OpenNI context holding one depth generator and, where it can be created, one image
 * generator. open picks the device, configures the generators and starts them; grab then waits for
 * new data and refreshes the metadata objects, and retrieve and get read only those. The flags in
 * Impl carry the state between the calls: opened gates grab, and grabbed gates retrieve and get.
 * Once the context is initialised, a failing step that ends open goes through release, which
 * leaves the object closed and ready for another open.
 */
#include "vyrOpenNICapture.h"

#include <XnCppWrapper.h>

#include <opencv2/imgproc.hpp>

#include <cstring>

struct vyrOpenNICapture::Impl
{
    xn::Context context;
    xn::DepthGenerator depth;
    xn::ImageGenerator image;
    xn::DepthMetaData depthMeta;
    xn::ImageMetaData imageMeta;
    bool contextInitialised = false;
    bool opened = false;
    bool hasImage = false;
    bool grabbed = false;
    // Depth values the sensor writes where it measured nothing; delivered
    // as 0 like every other invalid pixel.
    XnUInt64 shadowValue = 0;
    XnUInt64 noSampleValue = 0;

    // Releases in the reverse order of creation, with the flags telling which parts exist. That
    // makes it fit for a half-finished open as well as for repeated calls: with all flags false it
    // only resets fields.
    void close()
    {
        if (opened)
            context.StopGeneratingAll();
        if (hasImage)
            image.Release();
        if (opened)
            depth.Release();
        if (contextInitialised)
            context.Release();
        hasImage = opened = contextInitialised = grabbed = false;
        shadowValue = noSampleValue = 0;
    }
};

vyrOpenNICapture::vyrOpenNICapture() : d(new Impl) {}

vyrOpenNICapture::~vyrOpenNICapture()
{
    release();
}

void vyrOpenNICapture::release()
{
    d->close();
}

bool vyrOpenNICapture::isOpened() const
{
    return d->opened;
}

bool vyrOpenNICapture::open(int index)
{
    release();
    int device;
    // The two ranges adjoin: 900 to 909 and 910 to 919. Both count through the same device list,
    // so 902 and 912 both mean its third entry; the flag only decides which sensor properties are
    // set later.
    const bool asus = index >= AsusDomain && index < AsusDomain + 10;
    if (asus)
        device = index - AsusDomain;
    else if (index >= KinectDomain && index < KinectDomain + 10)
        device = index - KinectDomain;
    else
        return false;

    if (d->context.Init() != XN_STATUS_OK)
        return false;
    d->contextInitialised = true;

    // The n-th device attached, then a depth (and, where there is one, an
    // image) generator on it.
    xn::NodeInfoList devices;
    if (d->context.EnumerateProductionTrees(XN_NODE_TYPE_DEVICE, nullptr, devices) != XN_STATUS_OK) {
        release();
        return false;
    }
    xn::NodeInfoList::Iterator it = devices.Begin();
    for (int i = 0; i < device && it != devices.End(); ++i)
        ++it;
    // Index 902 with two devices attached stops at the end of the list and fails here, before the
    // iterator is dereferenced.
    if (it == devices.End()) {
        release();
        return false;
    }
    xn::NodeInfo deviceInfo = *it;
    xn::ProductionNode deviceNode;
    if (d->context.CreateProductionTree(deviceInfo, deviceNode) != XN_STATUS_OK) {
        release();
        return false;
    }

    // Ties both generators to the chosen device; without the query, a second attached sensor could
    // supply one of them.
    xn::Query query;
    query.AddNeededNode(deviceInfo.GetInstanceName());
    if (d->depth.Create(d->context, &query) != XN_STATUS_OK) {
        release();
        return false;
    }
    // Set before streaming starts, because close releases the depth generator only under this flag
    // and a failing start below relies on that.
    d->opened = true;
    XnMapOutputMode mode;
    mode.nXRes = 640;
    mode.nYRes = 480;
    mode.nFPS = 30;
    d->depth.SetMapOutputMode(mode);

    // A failure here is no error: the camera then delivers depth only, and hasImage keeps the
    // later calls away from the image generator.
    if (d->image.Create(d->context, &query) == XN_STATUS_OK) {
        d->hasImage = true;
        d->image.SetMapOutputMode(mode);
        // ASUS sensors: ask the camera for uncompressed YUV 4:2:2 (property
        // "InputFormat" 1), from which the RGB output is made.
        if (asus)
            d->image.SetIntProperty("InputFormat", 1);
        d->image.SetPixelFormat(XN_PIXEL_FORMAT_RGB24);
    }
    // ASUS sensors register depth to colour in hardware ("RegistrationType" 1).
    if (asus)
        d->depth.SetIntProperty("RegistrationType", 1);
    if (d->hasImage && d->depth.IsCapabilitySupported(XN_CAPABILITY_ALTERNATIVE_VIEW_POINT) &&
        d->depth.GetAlternativeViewPointCap().IsViewPointSupported(d->image))
        d->depth.GetAlternativeViewPointCap().SetViewPoint(d->image);
    d->depth.GetIntProperty("ShadowValue", d->shadowValue);
    d->depth.GetIntProperty("NoSampleValue", d->noSampleValue);
    if (d->context.StartGeneratingAll() != XN_STATUS_OK) {
        release();
        return false;
    }
    return true;
}

bool vyrOpenNICapture::grab()
{
    // Cleared first, so that a failed wait leaves nothing to retrieve instead of passing off the
    // previous frame as new.
    d->grabbed = false;
    if (!d->opened)
        return false;
    if (d->context.WaitAndUpdateAll() != XN_STATUS_OK)
        return false;
    d->depth.GetMetaData(d->depthMeta);
    if (d->hasImage)
        d->image.GetMetaData(d->imageMeta);
    d->grabbed = true;
    return true;
}

bool vyrOpenNICapture::retrieve(cv::Mat& out, int channel) const
{
    out.release();
    if (!d->grabbed)
        return false;
    if (channel == DepthMap) {
        // Wraps OpenNI's buffer without copying; the cast is needed because cv::Mat takes a
        // non-const pointer, and the view is only read. The copy gives the caller pixels that the
        // next grab cannot change.
        const cv::Mat view(int(d->depthMeta.YRes()), int(d->depthMeta.XRes()), CV_16UC1,
                           const_cast<XnDepthPixel*>(d->depthMeta.Data()));
        view.copyTo(out);
        // 0 needs no replacing, and a value above 0xffff cannot occur in a 16-bit pixel.
        for (const XnUInt64 invalid : {d->shadowValue, d->noSampleValue})
            if (invalid != 0 && invalid <= 0xffff)
                out.setTo(0, out == double(invalid));
        return true;
    }
    if (channel == BgrImage && d->hasImage && d->imageMeta.PixelFormat() == XN_PIXEL_FORMAT_RGB24) {
        const cv::Mat rgb(int(d->imageMeta.YRes()), int(d->imageMeta.XRes()), CV_8UC3,
                          const_cast<XnUInt8*>(d->imageMeta.Data()));
        cv::cvtColor(rgb, out, cv::COLOR_RGB2BGR);
        return true;
    }
    return false;
}

double vyrOpenNICapture::get(int property) const
{
    if (!d->grabbed)
        return 0.0;
    const bool fromImage = (property & ImageGenerator) != 0;
    // Strips both generator bits: (1 << 30) + 1 becomes 1 with fromImage set, and the negative
    // depth form (1 << 31) + 1 becomes 1 with it clear.
    const int prop = property & ~ImageGenerator & 0x7fffffff;
    const xn::OutputMetaData& meta = (fromImage && d->hasImage)
        ? static_cast<const xn::OutputMetaData&>(d->imageMeta)
        : static_cast<const xn::OutputMetaData&>(d->depthMeta);
    switch (prop) {
    case PropPosMsec:
        return double(meta.Timestamp());
    case PropPosFrames:
        return double(meta.FrameID());
    default:
        return 0.0;
    }
}
