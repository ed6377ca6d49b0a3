#pragma once

#include "mroComposerNodeLeafProcess.h"

#include <QObject>

class vyrComposerNodeProcessAcquisitionPrivate;

// Composer node running the picked implementation of the acquisition family.
// Input: 0 "stream"; outputs: 0 "image" (colour), 1 "depth", both the
// addresses of the process's own image shared pointers.
class vyrComposerNodeProcessAcquisition : public QObject, public mroComposerNodeLeafProcess
{
    Q_OBJECT
public:
    vyrComposerNodeProcessAcquisition();
    // Deletes the process instance the node holds.
    ~vyrComposerNodeProcessAcquisition() override;

    QString type() const override;
    QString titleHint() const override;
    bool isAbstractProcess() const override;
    QString abstractProcessType() const override;
    QString inputLabelHint(int index) const override;
    QString outputLabelHint(int index) const override;

    // Hands a connected stream to the process (again only when another stream,
    // URL or device comes, or after the implementation changed), acquires one
    // frame and, when that succeeds, publishes the process's colour and depth
    // images.
    void run() override;

private:
    vyrComposerNodeProcessAcquisitionPrivate* d;
};
