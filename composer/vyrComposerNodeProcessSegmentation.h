#pragma once

#include "mroComposerNodeLeafProcess.h"

class vyrComposerNodeProcessSegmentationPrivate;

// Composer node running the picked implementation of the segmentation family
// on an acquired colour image. Input: 0 "image"; output: 0 "segmentation",
// the address of the process's foreground mask.
class vyrComposerNodeProcessSegmentation : public mroComposerNodeLeafProcess
{
public:
    vyrComposerNodeProcessSegmentation();
    // Deletes the process instance the node holds.
    ~vyrComposerNodeProcessSegmentation() override;

    QString type() const override;
    QString titleHint() const override;
    bool isAbstractProcess() const override;
    QString abstractProcessType() const override;
    QString inputLabelHint(int index) const override;
    QString outputLabelHint(int index) const override;

    // Segments the connected image and, on success, publishes the mask.
    void run() override;

private:
    vyrComposerNodeProcessSegmentationPrivate* d;
};
