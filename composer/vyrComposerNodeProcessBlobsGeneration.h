#pragma once

#include "mroComposerNodeLeafProcess.h"

class vyrComposerNodeProcessBlobsGenerationPrivate;

// Composer node running the picked implementation of the blob-generation
// family on a foreground mask. Inputs: 0 "segmentation", 1 "minArea",
// 2 "minDimension" (qlonglong, narrowed to 32 bits); output: 0 "blobs", the
// address of the process's blob list.
class vyrComposerNodeProcessBlobsGeneration : public mroComposerNodeLeafProcess
{
public:
    vyrComposerNodeProcessBlobsGeneration();
    // Deletes the process instance the node holds.
    ~vyrComposerNodeProcessBlobsGeneration() override;

    QString type() const override;
    QString titleHint() const override;
    bool isAbstractProcess() const override;
    QString abstractProcessType() const override;
    QString inputLabelHint(int index) const override;
    QString outputLabelHint(int index) const override;

    // Hands the mask and the connected minima to the process, generates and,
    // on success, publishes the blobs. An unconnected minimum leaves the
    // process's setting as it is.
    void run() override;

private:
    vyrComposerNodeProcessBlobsGenerationPrivate* d;
};
