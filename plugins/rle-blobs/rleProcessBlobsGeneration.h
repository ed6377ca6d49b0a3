#pragma once

#include "vyrAbstractProcessBlobsGeneration.h"

#include "MV_RLEsegm.h"

#include <memory>

class rleProcessBlobsGenerationPrivate : public vyrAbstractProcessBlobsGenerationPrivate
{
public:
    rleProcessBlobsGenerationPrivate() : segmenter(std::make_shared<mebo::MV_RLEsegm>()) {}
    rleProcessBlobsGenerationPrivate(const rleProcessBlobsGenerationPrivate&) = default;
    ~rleProcessBlobsGenerationPrivate() override = default;

    // The segmenter's column step and row probing step.
    int xStep = 1;
    int yStep = 4;
    std::shared_ptr<mebo::MV_RLEsegm> segmenter;
    // Set by the first generate() that meets a mask.
    bool initialized = false;
};

// Blob generation by run-length segmentation: every 4-connected foreground
// area of the mask (8 bits, one channel, non-zero = foreground) that passes
// the size minima becomes one blob. Column 0 and row 0 of the mask are not
// looked at, and rows are probed one in four where the mask is empty.
//
// The minima in force at the first mask stay for the process's life. A mask
// of another size sets the segmenter up again for that size.
class rleProcessBlobsGeneration : public vyrAbstractProcessBlobsGeneration
{
    Q_OBJECT
public:
    rleProcessBlobsGeneration();
    // Shares the other's segmenter.
    rleProcessBlobsGeneration(const rleProcessBlobsGeneration& other);
    ~rleProcessBlobsGeneration() override;

    // Registers the process type with the process factory.
    static bool registered();

    // One frame: the blob list is rebuilt from the segmentation image; false
    // (with an empty list) when there is no usable mask. A blob's box is its
    // top-left pixel with width and height one less than its pixel extent.
    bool generate() override;

private:
    rleProcessBlobsGenerationPrivate* d_func() { return static_cast<rleProcessBlobsGenerationPrivate*>(d_ptr); }
    const rleProcessBlobsGenerationPrivate* d_func() const
    {
        return static_cast<const rleProcessBlobsGenerationPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createRleProcessBlobsGeneration();
