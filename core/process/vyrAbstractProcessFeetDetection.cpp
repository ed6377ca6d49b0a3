/*
 * Provides the feet-detection family's identity and copying along with placeholder operations.
 * Setters and compute calls drop their arguments, and the getters return empty maps, so calling
 * compute first changes nothing until a subclass overrides them. Cloning goes through the copy
 * constructor, while assignment goes through the virtual copy.
 */
#include "vyrAbstractProcessFeetDetection.h"

#include "vyrLog.h"

vyrAbstractProcessFeetDetection::vyrAbstractProcessFeetDetection()
    : vyrAbstractProcess(new vyrAbstractProcessFeetDetectionPrivate, nullptr)
{
}

vyrAbstractProcessFeetDetection::vyrAbstractProcessFeetDetection(const vyrAbstractProcessFeetDetection& other)
    : vyrAbstractProcess(new vyrAbstractProcessFeetDetectionPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessFeetDetection::~vyrAbstractProcessFeetDetection() = default;

QString vyrAbstractProcessFeetDetection::identifier() const
{
    return QStringLiteral("vyrAbstractProcessFeetDetection");
}

vyrAbstractProcessFeetDetection* vyrAbstractProcessFeetDetection::clone() const
{
    return new vyrAbstractProcessFeetDetection(*this);
}

// The base copy runs before the identifiers are compared, so a mismatch warns but does not stop or
// undo it. Both identifier calls are virtual and compare the actual classes.
void vyrAbstractProcessFeetDetection::copy(const mroAbstractObject& other)
{
    mroAbstractProcess::copy(other);
    if (other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
    }
}

vyrAbstractProcessFeetDetection& vyrAbstractProcessFeetDetection::operator=(
    const vyrAbstractProcessFeetDetection& other)
{
    // A subclass's override of copy also runs when assigning through this operator.
    copy(other);
    return *this;
}

void vyrAbstractProcessFeetDetection::init()
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessFeetDetection::setParameterFile(std::string)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessFeetDetection::setActorList(std::list<QSharedPointer<const vyrDataActor> >)
{
    VYR_DEFAULT_NOTICE();
}

// The empty map holds no list pointers; an override that fills it keeps ownership of the lists.
std::map<int, std::pair<std::list<cv::Point3_<float> >*, std::list<cv::Point3_<float> >*> >
vyrAbstractProcessFeetDetection::getLegsPoints()
{
    VYR_DEFAULT_NOTICE();
    return {};
}

std::map<int, std::pair<cv::Point3_<float>, cv::Point3_<float> > >
vyrAbstractProcessFeetDetection::getFeetPositions()
{
    VYR_DEFAULT_NOTICE();
    return {};
}

// No actor has an entry, so look up with find: operator[] would insert a speed of 0.
std::map<int, double> vyrAbstractProcessFeetDetection::getSpeed()
{
    VYR_DEFAULT_NOTICE();
    return {};
}

void vyrAbstractProcessFeetDetection::computeFeetPositions(std::vector<double>)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessFeetDetection::computeSpeeds(float)
{
    VYR_DEFAULT_NOTICE();
}
