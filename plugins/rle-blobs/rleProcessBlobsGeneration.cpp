/*
 * Turns an 8-bit mask into a list of blob boxes: a run-length segmenter cuts the mask into a
 * linked list, and each entry's box is copied into a new vyrDataBlob. generate() first rejects
 * unusable masks, then configures the segmenter on the first usable one, sets it up again when the
 * mask size changes, and segments. The segmenter and the initialized flag live in the private
 * object, so they carry over from one frame to the next.
 */
#include "rleProcessBlobsGeneration.h"

#include "mroAbstractProcessFactory.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "vyrLog.h"

mroAbstractProcess* createRleProcessBlobsGeneration()
{
    return new rleProcessBlobsGeneration;
}

rleProcessBlobsGeneration::rleProcessBlobsGeneration()
    : vyrAbstractProcessBlobsGeneration(new rleProcessBlobsGenerationPrivate)
{
}

// The copy takes over the initialized flag along with the shared segmenter, so copying after a
// first mask does not load the minima again.
rleProcessBlobsGeneration::rleProcessBlobsGeneration(const rleProcessBlobsGeneration& other)
    : vyrAbstractProcessBlobsGeneration(new rleProcessBlobsGenerationPrivate(*other.d_func()))
{
}

rleProcessBlobsGeneration::~rleProcessBlobsGeneration() = default;

bool rleProcessBlobsGeneration::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("rleProcessBlobsGeneration"), createRleProcessBlobsGeneration,
        QStringLiteral("vyrAbstractProcessBlobsGeneration"));
}

bool rleProcessBlobsGeneration::generate()
{
    rleProcessBlobsGenerationPrivate* d = d_func();
    // Emptied before the checks, so that a rejected mask cannot leave the previous frame's blobs
    // in place.
    d->blobs = QList<QSharedPointer<vyrDataBlob> >();
    if (d->segmentationImage.isNull()) {
        VYR_LOG(17) << "The segmentation image is Null: vyrAbstractProcessBlobsGeneration won't generate blobs.";
        return false;
    }
    const cv::Mat mask = d->segmentationImage->getImage();
    if (mask.empty() || mask.total() == 0) {
        VYR_LOG(17) << "The segmentation image is empty: vyrAbstractProcessBlobsGeneration won't generate blobs.";
        return false;
    }
    if (mask.dims != 2 || mask.type() != CV_8UC1) {
        VYR_LOG(17) << "The segmentation image is not an 8-bit one-channel mask: "
                       "vyrAbstractProcessBlobsGeneration won't generate blobs.";
        return false;
    }
    mebo::MV_RLEsegm& segmenter = *d->segmenter;
    if (!d->initialized) {
        segmenter.xstep = d->xStep;
        segmenter.ystep = d->yStep;
        segmenter.min_dim = d->minDimension;
        segmenter.min_area = d->minArea;
    }
    const bool sameSize = d->initialized && segmenter.rle_img && segmenter.rle_img->width == mask.cols &&
                          segmenter.rle_img->height == mask.rows;
    if (!sameSize) {
        // For a 320 x 240 mask the bounds are columns 1 to 319 and rows 1 to 239.
        mebo::RLEsegm_init_privateVYR(d->segmenter, 1, mask.cols - 1, 1, mask.rows - 1, mask.cols, mask.rows);
        d->initialized = true;
    }
    const mebo::RLEblobPtr head = mebo::RLEsegm_segmentVYR(mask, d->segmenter);
    // head owns the first entry and each next owns its successor, so the raw pointer stays valid
    // throughout the loop.
    for (const mebo::RLEblob* b = head.get(); b; b = b->next.get()) {
        QSharedPointer<vyrDataBlob> blob(new vyrDataBlob);
        // Width and height one less than the pixel extent: the classifier's
        // measures are calibrated on boxes of this form.
        blob->setBoundingBox2D(cv::Rect(b->bbox.xleft, b->bbox.ytop, b->bbox.xright - b->bbox.xleft,
                                        b->bbox.ybottom - b->bbox.ytop));
        d->blobs.append(blob);
    }
    return true;
}
