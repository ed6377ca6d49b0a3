#pragma once

#include "vyrAbstractData.h"

#include <opencv2/core/mat.hpp>

class vyrDataImagePrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataImagePrivate() = default;
    vyrDataImagePrivate(const vyrDataImagePrivate&) = default;
    ~vyrDataImagePrivate() override = default;

    // Pixel buffer shared by reference count with every header on it.
    cv::Mat image;
};

// One image of a frame (colour, depth or mask). Copies share the pixels.
class vyrDataImage : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrDataImage();
    vyrDataImage(const vyrDataImage& other);
    ~vyrDataImage() override;

    vyrDataImage& operator=(const vyrDataImage& other);

    QString identifier() const override;
    vyrDataImage* clone() const override;
    void copy(const mroAbstractObject& other) override;

    // An image touches no file: both succeed silently.
    using vyrAbstractData::read;
    using vyrAbstractData::write;
    bool read(const QString& file) override;
    bool write(const QString& file) override;

    // The stored matrix becomes a header on the caller's pixels.
    void setImage(const cv::Mat& image);
    const cv::Mat& getImage() const;

private:
    vyrDataImagePrivate* d() { return static_cast<vyrDataImagePrivate*>(d_ptr); }
    const vyrDataImagePrivate* d() const { return static_cast<const vyrDataImagePrivate*>(d_ptr); }
};
