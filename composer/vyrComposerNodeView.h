#pragma once

#include "mroComposerNodeLeafView.h"

#include <QObject>

class vyrComposerNodeViewPrivate;

// Composer node showing a colour image, its foreground mask and its blobs in
// the plain display (view type "vyrView"). Inputs: 0 "image",
// 1 "segmentation", 2 "blobs"; no output.
class vyrComposerNodeView : public QObject, public mroComposerNodeLeafView
{
    Q_OBJECT
public:
    vyrComposerNodeView();
    ~vyrComposerNodeView() override;

    QString type() const override;
    QString titleHint() const override;
    bool isAbstractView() const override;
    QString abstractViewType() const override;
    QString inputLabelHint(int index) const override;

    // Creates the display on the first run and makes it visible; then, when
    // an image is connected, shows it with the connected mask and blobs.
    void run() override;

private:
    vyrComposerNodeViewPrivate* d;
};
