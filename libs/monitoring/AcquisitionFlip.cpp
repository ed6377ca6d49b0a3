/*
 * Flips the colour and depth images with one code, and leaves both alone when either is absent.
 */
#include "monitoring/AcquisitionFlip.h"

#include "vyrAbstractProcessAcquisition.h"
#include "vyrDataImage.h"

#include <opencv2/core.hpp>

void flipAcquisitionImages(vyrAbstractProcessAcquisition& acquisition, int flipCode)
{
    if (flipCode == -2 || !acquisition.getImage() || !acquisition.getDepth())
        return;
    // A cv::Mat copy shares its pixels, so without clone() the in-place flip would change the
    // source image.
    cv::Mat colour = acquisition.getImage()->getImage().clone();
    cv::Mat depth = acquisition.getDepth()->getImage().clone();
    cv::flip(colour, colour, flipCode);
    cv::flip(depth, depth, flipCode);
    acquisition.setImage(colour);
    acquisition.setDepth(depth);
}
