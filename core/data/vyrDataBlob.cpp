/*
 * Stores a blob's image box in two separate places, a cv::Rect field and a QRect entry in the
 * value map, each with its own setter and getter.
 */
#include "vyrDataBlob.h"

#include "vyrLog.h"

static const QString kBoundingBox2DKey = QStringLiteral("BoundingBox2D");

vyrDataBlob::vyrDataBlob() : vyrAbstractData(new vyrDataBlobPrivate, nullptr) {}

vyrDataBlob::vyrDataBlob(const vyrDataBlob& other)
    : vyrAbstractData(new vyrDataBlobPrivate(*other.d()), other.parent())
{
}

vyrDataBlob::~vyrDataBlob() = default;

vyrDataBlob& vyrDataBlob::operator=(const vyrDataBlob& other)
{
    copy(other);
    return *this;
}

QString vyrDataBlob::identifier() const
{
    return QStringLiteral("vyrDataBlob");
}

vyrDataBlob* vyrDataBlob::clone() const
{
    return new vyrDataBlob(*this);
}

void vyrDataBlob::copy(const mroAbstractObject& other)
{
    // The toolkit's part only: the blob does the type check itself, once.
    mroAbstractData::copy(other);
    const vyrDataBlob* source = qobject_cast<const vyrDataBlob*>(&other);
    // On a mismatch the box keeps its old value, though mroAbstractData::copy() has already run.
    if (source && other.identifier() == identifier()) {
        d()->boundingBox = source->d()->boundingBox;
    } else {
        VYR_SLICING_WARNING();
    }
}

void vyrDataBlob::setBoundingBox2D(const cv::Rect& box)
{
    d()->boundingBox = box;
}

const cv::Rect& vyrDataBlob::getBoundingBox2D() const
{
    return d()->boundingBox;
}

void vyrDataBlob::setBoundingBox2D_qt(const QRect& box)
{
    d()->map.insert(kBoundingBox2DKey, box);
}

QRect vyrDataBlob::getBoundingBox2D_qt() const
{
    // Without an entry the map yields an invalid QVariant, which toRect() turns into a null QRect
    // at (0, 0), not the (-1, -1, 0, 0) of the other form.
    return d()->map.value(kBoundingBox2DKey).toRect();
}
