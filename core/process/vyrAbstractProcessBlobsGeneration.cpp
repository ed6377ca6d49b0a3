/*
 * Stores the segmentation image and the two minimum sizes for a blob generation, and hands out the
 * resulting list; nothing here computes blobs.
 */
#include "vyrAbstractProcessBlobsGeneration.h"

vyrAbstractProcessBlobsGeneration::vyrAbstractProcessBlobsGeneration()
    : vyrAbstractProcess(new vyrAbstractProcessBlobsGenerationPrivate, nullptr)
{
}

vyrAbstractProcessBlobsGeneration::vyrAbstractProcessBlobsGeneration(
    const vyrAbstractProcessBlobsGeneration& other)
    : vyrAbstractProcess(new vyrAbstractProcessBlobsGenerationPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessBlobsGeneration::~vyrAbstractProcessBlobsGeneration() = default;

void vyrAbstractProcessBlobsGeneration::setSegmentationImage(QSharedPointer<vyrDataImage>& image)
{
    d_func()->segmentationImage = image;
}

// Stored as given, with no range check, so zero and negative values pass through.
void vyrAbstractProcessBlobsGeneration::setMinArea(int minArea)
{
    d_func()->minArea = minArea;
}

void vyrAbstractProcessBlobsGeneration::setMinDimension(int minDimension)
{
    d_func()->minDimension = minDimension;
}

// Refers to the process's own list: changes made by the caller stay in it, and a caller that needs
// the present blobs later must copy them.
QList<QSharedPointer<vyrDataBlob> >& vyrAbstractProcessBlobsGeneration::getBlobs()
{
    return d_func()->blobs;
}
