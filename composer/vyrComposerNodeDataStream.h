#pragma once

#include "mroComposerNodeLeafData.h"

#include <QObject>

class vyrComposerNodeDataStreamPrivate;

// Composer node describing the input stream: a camera device string or a
// URL, published as a shared pointer to a vyrAbstractDataStream.
// Inputs: 0 "url" (QString), 1 "device" (QString), 2 "fps" (qlonglong),
// 3 "resolution" (QString); output: 0 "stream". "fps" and "resolution" are
// offered but not read.
class vyrComposerNodeDataStream : public QObject, public mroComposerNodeLeafData
{
    Q_OBJECT
public:
    vyrComposerNodeDataStream();
    ~vyrComposerNodeDataStream() override;

    QString type() const override;
    QString titleHint() const override;
    bool isAbstractData() const override;
    QString abstractDataType() const override;
    QString inputLabelHint(int index) const override;
    QString outputLabelHint(int index) const override;

    // Takes the picked stream implementation (a default stream when there is
    // none), sets its URL or its device from whichever of the two inputs is
    // connected, and publishes it. With both or neither connected it warns
    // and publishes nothing.
    void run() override;

private:
    vyrComposerNodeDataStreamPrivate* d;
};
