#pragma once

#include "MoGSegmentation.h"
#include "vyrAbstractProcessSegmentation.h"

#include <opencv2/core/mat.hpp>

class mogBgSubProcessSegmentationPrivate : public vyrAbstractProcessSegmentationPrivate
{
public:
    mogBgSubProcessSegmentationPrivate() = default;
    // A copy shares the images but learns with a fresh driver.
    mogBgSubProcessSegmentationPrivate(const mogBgSubProcessSegmentationPrivate& other)
        : vyrAbstractProcessSegmentationPrivate(other)
    {
    }
    ~mogBgSubProcessSegmentationPrivate() override = default;

    vyr::MoGSegmentation m_mog;
    cv::Mat m_unused;  // the driver's second argument
    cv::Mat m_result;  // the driver's latest mask
};

// Colour background subtraction: each segment() turns the acquisition image
// (8-bit BGR) into the segmentation image, an 8-bit one-channel mask of the
// frame's size, 255 for foreground and 0 elsewhere. Every process has its own
// background model; process parameters are stored and not used.
//
// The segmentation image object stays the same from frame to frame. Its
// pixels are rewritten in place only when nobody kept a header on the
// previous mask; a kept mask stays as it was and the image gets a fresh one.
class mogBgSubProcessSegmentation : public vyrAbstractProcessSegmentation
{
    Q_OBJECT
public:
    mogBgSubProcessSegmentation();
    mogBgSubProcessSegmentation(const mogBgSubProcessSegmentation& other);
    ~mogBgSubProcessSegmentation() override;

    // Registers the process type with the process factory.
    static bool registered();

    // One frame. False, with the segmentation image unchanged, without an
    // acquisition image or for an image that is not 8-bit BGR; a frame of
    // width 0 leaves the previous mask.
    bool segment() override;

private:
    mogBgSubProcessSegmentationPrivate* d_func()
    {
        return static_cast<mogBgSubProcessSegmentationPrivate*>(d_ptr);
    }
    const mogBgSubProcessSegmentationPrivate* d_func() const
    {
        return static_cast<const mogBgSubProcessSegmentationPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createMogProcessBgSub();
