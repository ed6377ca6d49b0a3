#pragma once

#include "vyrAbstractProcess.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

class vyrDataActor;

// The feet-detection family keeps no fields of its own.
class vyrAbstractProcessFeetDetectionPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessFeetDetectionPrivate() = default;
    explicit vyrAbstractProcessFeetDetectionPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessFeetDetectionPrivate() override = default;
};

// Feet positions, leg points and speeds of the actors, keyed by actor
// identifier. Every operation's default only writes its notice.
class vyrAbstractProcessFeetDetection : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessFeetDetection();
    vyrAbstractProcessFeetDetection(const vyrAbstractProcessFeetDetection& other);
    ~vyrAbstractProcessFeetDetection() override;

    // "vyrAbstractProcessFeetDetection".
    QString identifier() const override;
    // A new family instance made by the copy constructor, whatever the
    // actual class of this object.
    vyrAbstractProcessFeetDetection* clone() const override;
    // The toolkit's copy; warns when the other object is of another type.
    void copy(const mroAbstractObject& other) override;
    vyrAbstractProcessFeetDetection& operator=(const vyrAbstractProcessFeetDetection& other);

    virtual void init();
    virtual void setParameterFile(std::string path);
    virtual void setActorList(std::list<QSharedPointer<const vyrDataActor> > actors);
    // The leg point lists stay with the process.
    virtual std::map<int, std::pair<std::list<cv::Point3_<float> >*, std::list<cv::Point3_<float> >*> >
    getLegsPoints();
    virtual std::map<int, std::pair<cv::Point3_<float>, cv::Point3_<float> > > getFeetPositions();
    virtual std::map<int, double> getSpeed();
    // The ground-plane coefficients a, b, c, d.
    virtual void computeFeetPositions(std::vector<double> groundPlane);
    virtual void computeSpeeds(float value);

protected:
    explicit vyrAbstractProcessFeetDetection(vyrAbstractProcessFeetDetectionPrivate* dd,
                                             QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
