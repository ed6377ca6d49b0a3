/*
 * Wraps one OpenCV matrix as a data object. Construction by copy, clone(), assignment and
 * setImage() all pass the matrix header on, so pixels written through one holder show in the
 * others.
 */
#include "vyrDataImage.h"

#include "vyrLog.h"

vyrDataImage::vyrDataImage() : vyrAbstractData(new vyrDataImagePrivate, nullptr) {}

vyrDataImage::vyrDataImage(const vyrDataImage& other)
    : vyrAbstractData(new vyrDataImagePrivate(*other.d()), other.parent())
{
}

vyrDataImage::~vyrDataImage() = default;

vyrDataImage& vyrDataImage::operator=(const vyrDataImage& other)
{
    copy(other);
    return *this;
}

QString vyrDataImage::identifier() const
{
    return QStringLiteral("vyrDataImage");
}

vyrDataImage* vyrDataImage::clone() const
{
    return new vyrDataImage(*this);
}

void vyrDataImage::copy(const mroAbstractObject& other)
{
    vyrAbstractData::copy(other);
    const vyrDataImage* source = qobject_cast<const vyrDataImage*>(&other);
    if (source && other.identifier() == identifier()) {
        // Only the header is assigned: the old buffer loses one reference and the new one gains
        // one. A caller that needs separate pixels has to clone the matrix.
        d()->image = source->d()->image;
    } else {
        VYR_SLICING_WARNING();
    }
}

bool vyrDataImage::read(const QString&)
{
    return true;
}

bool vyrDataImage::write(const QString&)
{
    return true;
}

void vyrDataImage::setImage(const cv::Mat& image)
{
    d()->image = image;
}

const cv::Mat& vyrDataImage::getImage() const
{
    return d()->image;
}
