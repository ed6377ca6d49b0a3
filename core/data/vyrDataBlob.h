#pragma once

#include "vyrAbstractData.h"

#include <QRect>

#include <opencv2/core/types.hpp>

class vyrDataBlobPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataBlobPrivate() = default;
    vyrDataBlobPrivate(const vyrDataBlobPrivate&) = default;
    ~vyrDataBlobPrivate() override = default;

    // (-1, -1, 0, 0) until a box is set.
    cv::Rect boundingBox = cv::Rect(-1, -1, 0, 0);
};

// One blob of a foreground mask, given by its image box. The box may also be
// carried as a Qt rectangle in the value map ("BoundingBox2D"); the two forms
// are independent.
class vyrDataBlob : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrDataBlob();
    vyrDataBlob(const vyrDataBlob& other);
    ~vyrDataBlob() override;

    vyrDataBlob& operator=(const vyrDataBlob& other);

    QString identifier() const override;
    vyrDataBlob* clone() const override;
    void copy(const mroAbstractObject& other) override;

    void setBoundingBox2D(const cv::Rect& box);
    const cv::Rect& getBoundingBox2D() const;

    void setBoundingBox2D_qt(const QRect& box);
    QRect getBoundingBox2D_qt() const;

private:
    vyrDataBlobPrivate* d() { return static_cast<vyrDataBlobPrivate*>(d_ptr); }
    const vyrDataBlobPrivate* d() const { return static_cast<const vyrDataBlobPrivate*>(d_ptr); }
};
