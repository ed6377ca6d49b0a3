/*
 * Keeps the state of one tracked person and hands it on by copy, sharing or exchange. A frame's
 * position is set first and then added to the trajectory by updateTrajectory(), which also limits
 * its length; getSync() takes its stamp from the newest point. The copy constructor and copy()
 * take different sets of fields, so a new field has to be considered in both. Graph nodes are held
 * through shared pointers, and releaseTPO(), also run by the destructor, lets the linked ones go
 * along with the point lists and the trajectory.
 */
#include "vyrDataActor.h"

#include "vyrLog.h"
#include "vyrTrajectory.h"
#include "TrajectoryWindow.h"

#include <utility>

namespace {
// The part of an actor that its copy constructor takes from the source.
vyrDataActorPrivate* copiedPrivate(const vyrDataActorPrivate& source)
{
    // Starting from a default block leaves the fields not listed here at their defaults: speed
    // 0.0, hasSon false, camera id 0, no graph nodes. A field added to the private class stays at
    // its default in copies until it is listed too.
    auto* p = new vyrDataActorPrivate;
    static_cast<vyrAbstractDataPrivate&>(*p) = vyrAbstractDataPrivate(source);
    p->ident = source.ident;
    p->type = source.type;
    p->boundingBox3D = source.boundingBox3D;
    p->information3D = source.information3D;
    p->boundingBox2D = source.boundingBox2D;
    p->currentPosition = source.currentPosition;
    p->trajectory = source.trajectory;
    p->skeleton = source.skeleton;
    p->pixels = source.pixels;
    p->voxels = source.voxels;
    return p;
}
} // namespace

vyrDataActor::vyrDataActor() : vyrAbstractData(new vyrDataActorPrivate, nullptr) {}

vyrDataActor::vyrDataActor(const vyrDataActor& other)
    : vyrAbstractData(copiedPrivate(*other.d()), other.parent())
{
}

vyrDataActor::~vyrDataActor()
{
    releaseTPO();
}

vyrDataActor& vyrDataActor::operator=(const vyrDataActor& other)
{
    copy(other);
    return *this;
}

QString vyrDataActor::identifier() const
{
    return QStringLiteral("vyrDataActor");
}

vyrDataActor* vyrDataActor::clone() const
{
    return new vyrDataActor(*this);
}

void vyrDataActor::copy(const mroAbstractObject& other)
{
    // The base part is copied before the type check, so a source of another class still passes on
    // whatever the base takes from it.
    vyrAbstractData::copy(other);
    const vyrDataActor* source = qobject_cast<const vyrDataActor*>(&other);
    if (!source || other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
        return;
    }
    if (source == this)
        return;
    vyrDataActorPrivate* p = d();
    const vyrDataActorPrivate* s = source->d();
    p->ident = s->ident;
    p->type = s->type;
    p->boundingBox3D = s->boundingBox3D;
    p->boundingBox2D = s->boundingBox2D;
    p->currentPosition = s->currentPosition;
    p->trajectory = s->trajectory;
    // Only pointers are copied, so both actors then refer to the same graph nodes. Unlike the copy
    // constructor, copy() takes the nodes, speed and hasSon, and it leaves the target's skeleton,
    // reliability, camera id, reference ids and stamp as they were.
    p->linkedObjects = s->linkedObjects;
    p->currentLPO = s->currentLPO;
    p->speed = s->speed;
    p->hasSon = s->hasSon;
    p->information3D = s->information3D;
    p->pixels = s->pixels;
    p->voxels = s->voxels;
}

void vyrDataActor::setIdent(unsigned int ident)
{
    d()->ident = ident;
}

unsigned int vyrDataActor::getIdent() const
{
    return d()->ident;
}

void vyrDataActor::setType(std::string type)
{
    d()->type = std::move(type);
}

std::string vyrDataActor::getType() const
{
    return d()->type;
}

void vyrDataActor::setBoundingBox3D(const BoundingBox3D& box)
{
    d()->boundingBox3D = box;
}

BoundingBox3D vyrDataActor::getBoundingBox3D() const
{
    return d()->boundingBox3D;
}

void vyrDataActor::setInformation3D(const Information3D& information)
{
    d()->information3D = information;
}

Information3D vyrDataActor::getInformation3D() const
{
    return d()->information3D;
}

void vyrDataActor::setBoundingBox2D(const cv::Rect& box)
{
    d()->boundingBox2D = box;
}

cv::Rect vyrDataActor::getBoundingBox2D() const
{
    return d()->boundingBox2D;
}

void vyrDataActor::setCurrentPosition(const cv::Point3f& position)
{
    d()->currentPosition = position;
}

cv::Point3f vyrDataActor::getCurrentPosition() const
{
    return d()->currentPosition;
}

const vyrTrajectory& vyrDataActor::getTrajectory() const
{
    // The reference follows the live trajectory: points added later show up in it, and
    // takeTrajectory() or releaseTPO() empties it.
    return d()->trajectory;
}

void vyrDataActor::setTrajectory(const vyrTrajectory& trajectory)
{
    d()->trajectory = trajectory;
}

void vyrDataActor::setTrajectory(vyrTrajectory&& trajectory)
{
    d()->trajectory = std::move(trajectory);
}

vyrTrajectory vyrDataActor::takeTrajectory()
{
    vyrTrajectory taken;
    // Swapping with an empty trajectory moves the points out and leaves a valid empty one behind.
    taken.swap(d()->trajectory);
    return taken;
}

void vyrDataActor::updateTrajectory(const CSynchronizer& stamp)
{
    // Uses the position stored at this moment, so setCurrentPosition() has to come first;
    // otherwise the previous position is recorded under the new stamp.
    insert(stamp, d()->currentPosition, d()->trajectory);
    // A track adds a point every frame for as long as it lives: only the
    // window the trajectory's readers read is kept.
    keepLatest(trajectoryKeptPoints, d()->trajectory);
}

void vyrDataActor::setSkeleton(const SkeletonStructure& skeleton)
{
    d()->skeleton = skeleton;
}

cv::Point vyrDataActor::getHead2dPosition() const
{
    return d()->skeleton.head.pos2d;
}

cv::Point3f vyrDataActor::getHead3dPosition() const
{
    return d()->skeleton.head.pos3d;
}

void vyrDataActor::setPixels(std::list<cv::Point>& pixels)
{
    // The caller's list comes back holding the earlier pixels: with 5 stored and 3 passed in, the
    // actor has 3 afterwards and the caller 5.
    d()->pixels.exchange(pixels);
}

void vyrDataActor::setVoxels(std::list<cv::Point3f>& voxels)
{
    d()->voxels.exchange(voxels);
}

void vyrDataActor::setPixels(PointList<cv::Point>& pixels)
{
    d()->pixels.exchange(pixels);
}

void vyrDataActor::setVoxels(PointList<cv::Point3f>& voxels)
{
    d()->voxels.exchange(voxels);
}

void vyrDataActor::getPixels(std::list<cv::Point>& pixels) const
{
    pixels.assign(d()->pixels.get().begin(), d()->pixels.get().end());
}

void vyrDataActor::getVoxels(std::list<cv::Point3f>& voxels) const
{
    voxels.assign(d()->voxels.get().begin(), d()->voxels.get().end());
}

void vyrDataActor::sharePixels(const SharedList<cv::Point>& pixels)
{
    d()->pixels = pixels;
}

void vyrDataActor::shareVoxels(const SharedList<cv::Point3f>& voxels)
{
    d()->voxels = voxels;
}

void vyrDataActor::setLPO(const LPOPtr& lpo)
{
    d()->currentLPO = lpo;
}

vyrDataActor::LPOPtr vyrDataActor::getLPO() const
{
    return d()->currentLPO;
}

void vyrDataActor::addLinkedPhysicalObject(LPOPtr lpo)
{
    d()->linkedObjects.push_back(std::move(lpo));
}

void vyrDataActor::setLPOList(const std::list<LPOPtr>& list)
{
    d()->linkedObjects = list;
}

std::list<vyrDataActor::LPOPtr> vyrDataActor::getLinkedPhysicalObjectList() const
{
    return d()->linkedObjects;
}

std::list<vyrDataActor::LPOPtr> vyrDataActor::getRefLPOList()
{
    // Returns a copy of the list: adding to it leaves the actor's list unchanged, though its
    // pointers reach the same nodes.
    return d()->linkedObjects;
}

void vyrDataActor::setHasSon(bool hasSon)
{
    d()->hasSon = hasSon;
}

bool vyrDataActor::hasSon() const
{
    return d()->hasSon;
}

void vyrDataActor::setSpeed(double speed)
{
    d()->speed = speed;
}

double vyrDataActor::getSpeed() const
{
    return d()->speed;
}

void vyrDataActor::setReliability(double reliability)
{
    d()->reliability = reliability;
}

double vyrDataActor::getReliability() const
{
    return d()->reliability;
}

void vyrDataActor::setCameraId(unsigned int cameraId)
{
    d()->cameraId = cameraId;
}

unsigned int vyrDataActor::getCameraId() const
{
    return d()->cameraId;
}

void vyrDataActor::setVtRefIds(std::vector<unsigned int> refIds)
{
    d()->refIds = std::move(refIds);
}

std::vector<unsigned int> vyrDataActor::getVtRefIds() const
{
    return d()->refIds;
}

void vyrDataActor::setSync(const CSynchronizer& stamp)
{
    d()->sync = stamp;
}

CSynchronizer vyrDataActor::getSync() const
{
    // With trajectory points at 100 and 140 ms the result is the 140 ms stamp, whatever setSync()
    // stored; the stored one counts again once the trajectory is empty.
    if (!d()->trajectory.empty())
        return d()->trajectory.rbegin()->first;
    return d()->sync;
}

void vyrDataActor::releaseTPO()
{
    vyrDataActorPrivate* p = d();
    std::list<LPOPtr> released;
    // The swap empties the actor's list before any reference is dropped, so code run by a node's
    // destruction finds no linked objects here. A node is destroyed only if no other shared
    // pointer holds it.
    released.swap(p->linkedObjects);
    released.clear();
    p->pixels.clear();
    p->voxels.clear();
    p->trajectory.clear();
}
