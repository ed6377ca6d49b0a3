/*
 * Turns one colour frame into a foreground mask and offers that process to the factory. segment()
 * checks the acquisition image, passes it to the driver kept in the private object, lets the
 * driver learn from it and then publishes the driver's mask.
 */
#include "mogBgSubProcessSegmentation.h"

#include "mroAbstractProcessFactory.h"
#include "vyrDataImage.h"

mroAbstractProcess* createMogProcessBgSub()
{
    return new mogBgSubProcessSegmentation;
}

mogBgSubProcessSegmentation::mogBgSubProcessSegmentation()
    : vyrAbstractProcessSegmentation(new mogBgSubProcessSegmentationPrivate)
{
}

mogBgSubProcessSegmentation::mogBgSubProcessSegmentation(const mogBgSubProcessSegmentation& other)
    : vyrAbstractProcessSegmentation(new mogBgSubProcessSegmentationPrivate(*other.d_func()))
{
}

mogBgSubProcessSegmentation::~mogBgSubProcessSegmentation() = default;

bool mogBgSubProcessSegmentation::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("mogBgSubProcessSegmentation"), createMogProcessBgSub,
        QStringLiteral("vyrAbstractProcessSegmentation"));
}

bool mogBgSubProcessSegmentation::segment()
{
    mogBgSubProcessSegmentationPrivate* d = d_func();
    if (d->acquisitionImage.isNull())
        return false;
    const vyrDataImage frame(*d->acquisitionImage);
    const cv::Mat& pixels = frame.getImage();
    // Width 0 passes here: the driver skips such a frame and m_result keeps the last mask. Other
    // types are refused before the published image is touched.
    if (pixels.cols > 0 && (pixels.dims != 2 || pixels.type() != CV_8UC3))
        return false;
    // The image lets go of the previous mask (m_result still holds it), so
    // that the driver rewrites it in place unless a consumer kept it.
    if (d->segmentationImage)
        d->segmentationImage->setImage(cv::Mat());
    d->m_mog.apply(frame, d->m_unused, d->m_result);
    d->m_mog.updatePhysicalObjects();
    if (d->segmentationImage.isNull())
        d->segmentationImage = QSharedPointer<vyrDataImage>(new vyrDataImage);
    // Needed on every path, a skipped frame included, because the image was emptied above.
    d->segmentationImage->setImage(d->m_result);
    return true;
}
