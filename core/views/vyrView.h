#pragma once

#include "mroAbstractView.h"

#include <QList>
#include <QSharedPointer>

class vyrDataBlob;
class vyrDataImage;
class vyrDataPhysicalObject;
class vyrViewPrivate;

// Plain display of the colour chain: a colour frame with, on top, a
// segmentation mask (foreground black), the blob rectangles (magenta) and the
// physical-object rectangles (cyan). Every setter changes the window at once;
// updateDisplay() only captures the current picture.
class vyrView : public mroAbstractView
{
    Q_OBJECT
public:
    vyrView();
    // A fresh view (own scene and widget) sharing the source's display image.
    vyrView(const vyrView& other);
    ~vyrView() override;

    QWidget* widget() override;

    // Shows a BGR frame; a null or empty image keeps the previous frame.
    void setAcquisitionImage(QSharedPointer<vyrDataImage> image);
    // Shows the mask (255 black, the rest see-through); an empty mask hides it.
    void setSegmentationImage(QSharedPointer<vyrDataImage> mask);
    // Replace the blob / object rectangles; null entries are skipped.
    void setBlobs(QList<QSharedPointer<vyrDataBlob>> blobs);
    void setPhysicalObjects(QList<QSharedPointer<vyrDataPhysicalObject>> objects);

    // Captures the scene into the display image.
    void updateDisplay();
    // Null until the first updateDisplay().
    QSharedPointer<vyrDataImage> getDisplay() const;

private:
    vyrViewPrivate* d();
    const vyrViewPrivate* d() const;
};

// Creator handed to the toolkit's view factory.
mroAbstractView* createVyrView();
