/*
 * Stores what was measured on one detected object: positions, boxes, type, skeleton and the points
 * it covers. Small values are copied in and out, while the pixel and voxel lists are exchanged or
 * shared to avoid copying many points. No value is derived from another when it is set, so
 * changing the points leaves the boxes and positions as they were. Copy construction duplicates
 * the whole record, and assignment runs through copy(), which lists the fields one by one.
 */
#include "vyrDataPhysicalObject.h"

#include "vyrLog.h"

#include <cstdio>

vyrDataPhysicalObject::vyrDataPhysicalObject()
    : vyrAbstractData(new vyrDataPhysicalObjectPrivate, nullptr)
{
}

// The record is copied member by member, so the pixel and voxel lists are shared with the source
// at first.
vyrDataPhysicalObject::vyrDataPhysicalObject(const vyrDataPhysicalObject& other)
    : vyrAbstractData(new vyrDataPhysicalObjectPrivate(*other.d()), other.parent())
{
}

vyrDataPhysicalObject::~vyrDataPhysicalObject() = default;

vyrDataPhysicalObject& vyrDataPhysicalObject::operator=(const vyrDataPhysicalObject& other)
{
    copy(other);
    return *this;
}

QString vyrDataPhysicalObject::identifier() const
{
    return QStringLiteral("vyrDataPhysicalObject");
}

vyrDataPhysicalObject* vyrDataPhysicalObject::clone() const
{
    return new vyrDataPhysicalObject(*this);
}

void vyrDataPhysicalObject::copy(const mroAbstractObject& other)
{
    // Each assignment or direct call of copy() leaves this trace on standard output, flushed at
    // once; copy construction and clone() do not pass here.
    std::fputs("\n vyrDataPhysicalObject, copy: ", stdout);
    std::fflush(stdout);
    vyrAbstractData::copy(other);
    const vyrDataPhysicalObject* source = qobject_cast<const vyrDataPhysicalObject*>(&other);
    // On a mismatch the object keeps its own fields, though the base copy has already run.
    if (!source || other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
        return;
    }
    if (source == this)
        return;
    vyrDataPhysicalObjectPrivate* p = d();
    p->id = source->getId();
    p->position = source->getPosition();
    p->highestPosition = source->getHighestPosition();
    p->lowestPosition = source->getLowestPosition();
    p->centroidPosition = source->getCentroidPosition();
    p->boundingBox2D = source->getBoundingBox2D();
    p->boundingBox3D = source->getBoundingBox3D();
    p->information3D = source->getInformation3D();
    p->type = source->getType();
    // The whole skeleton, so that an assigned object equals a copied one.
    p->skeleton = source->getSkeleton();
    // Takes the shared holders instead of calling getPixels() and getVoxels(), which would copy
    // every point.
    p->pixels = source->sharedPixels();
    p->voxels = source->sharedVoxels();
}

void vyrDataPhysicalObject::setId(int id)
{
    d()->id = id;
}

int vyrDataPhysicalObject::getId() const
{
    return d()->id;
}

void vyrDataPhysicalObject::setPosition(const cv::Point3f& position)
{
    d()->position = position;
}

void vyrDataPhysicalObject::setCentroidPosition(const cv::Point3f& position)
{
    d()->centroidPosition = position;
}

void vyrDataPhysicalObject::setHighestPosition(const cv::Point3f& position)
{
    d()->highestPosition = position;
}

void vyrDataPhysicalObject::setLowestPosition(const cv::Point3f& position)
{
    d()->lowestPosition = position;
}

cv::Point3f vyrDataPhysicalObject::getPosition() const
{
    return d()->position;
}

cv::Point3f vyrDataPhysicalObject::getCentroidPosition() const
{
    return d()->centroidPosition;
}

cv::Point3f vyrDataPhysicalObject::getHighestPosition() const
{
    return d()->highestPosition;
}

cv::Point3f vyrDataPhysicalObject::getLowestPosition() const
{
    return d()->lowestPosition;
}

void vyrDataPhysicalObject::setBoundingBox2D(const cv::Rect& box)
{
    d()->boundingBox2D = box;
}

// Returns a reference into the object, unlike the 3D box, which is returned by value; it must not
// outlive the object.
const cv::Rect& vyrDataPhysicalObject::getBoundingBox2D() const
{
    return d()->boundingBox2D;
}

void vyrDataPhysicalObject::setBoundingBox3D(const BoundingBox3D& box)
{
    d()->boundingBox3D = box;
}

BoundingBox3D vyrDataPhysicalObject::getBoundingBox3D() const
{
    return d()->boundingBox3D;
}

void vyrDataPhysicalObject::setInformation3D(const Information3D& information)
{
    d()->information3D = information;
}

Information3D vyrDataPhysicalObject::getInformation3D() const
{
    return d()->information3D;
}

void vyrDataPhysicalObject::setType(const std::string& type)
{
    d()->type = type;
}

std::string vyrDataPhysicalObject::getType() const
{
    return d()->type;
}

void vyrDataPhysicalObject::setSkeleton(const SkeletonStructure& skeleton)
{
    d()->skeleton = skeleton;
}

SkeletonStructure vyrDataPhysicalObject::getSkeleton() const
{
    return d()->skeleton;
}

// Read from the stored skeleton at each call, so a new skeleton changes the head position and the
// position setters do not.
cv::Point vyrDataPhysicalObject::getHead2dPosition() const
{
    return d()->skeleton.head.pos2d;
}

cv::Point3f vyrDataPhysicalObject::getHead3dPosition() const
{
    return d()->skeleton.head.pos3d;
}

// The caller's list comes back with the former content: with 2 points stored and 3 passed in, the
// object then holds 3 and the caller 2. Clear the list before filling it again for the next
// object.
void vyrDataPhysicalObject::setPixels(std::list<cv::Point>& pixels)
{
    d()->pixels.exchange(pixels);
}

void vyrDataPhysicalObject::setVoxels(std::list<cv::Point3f>& voxels)
{
    d()->voxels.exchange(voxels);
}

void vyrDataPhysicalObject::setPixels(PointList<cv::Point>& pixels)
{
    d()->pixels.exchange(pixels);
}

void vyrDataPhysicalObject::setVoxels(PointList<cv::Point3f>& voxels)
{
    d()->voxels.exchange(voxels);
}

// The former content of the caller's list is discarded, so an object without pixels leaves it
// empty.
void vyrDataPhysicalObject::getPixels(std::list<cv::Point>& pixels) const
{
    pixels.assign(d()->pixels.get().begin(), d()->pixels.get().end());
}

void vyrDataPhysicalObject::getVoxels(std::list<cv::Point3f>& voxels) const
{
    voxels.assign(d()->voxels.get().begin(), d()->voxels.get().end());
}

// The reference is tied to this object; copy the holder to keep the points beyond its life or past
// the next setPixels().
const SharedList<cv::Point>& vyrDataPhysicalObject::sharedPixels() const
{
    return d()->pixels;
}

const SharedList<cv::Point3f>& vyrDataPhysicalObject::sharedVoxels() const
{
    return d()->voxels;
}
