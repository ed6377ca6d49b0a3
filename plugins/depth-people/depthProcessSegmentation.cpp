/*
 * Runs people detection by handing the stored frame images to a Harbor2Vyr bridge and correcting
 * the objects it returns. The image setters only store; getPhysicalObjs then builds a frame from
 * both images and the current synchronizer, so all three must be set before it. Calibration and
 * ground plane are shared by computeEquationPlan and the two correction steps, which are skipped
 * while either is absent. Configuration faults go to the error stream and to
 * setConfigurationError.
 */
#include "depthProcessSegmentation.h"

#include "mroAbstractProcessFactory.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <cmath>
#include <iostream>
#include <sstream>

mroAbstractProcess* createDepthProcessSegmentation()
{
    return new depthProcessSegmentation;
}

depthProcessSegmentation::depthProcessSegmentation()
    : vyrAbstractProcessDepthSegmentation(new depthProcessSegmentationPrivate)
{
}

// Passing the private object as its toolkit base selects the constructor that leaves the bridge,
// images, calibration pointer and plane at their defaults, so the copy needs its own configuration
// before use.
depthProcessSegmentation::depthProcessSegmentation(const depthProcessSegmentation& other)
    : vyrAbstractProcessDepthSegmentation(
          new depthProcessSegmentationPrivate(*static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)))
{
}

depthProcessSegmentation::~depthProcessSegmentation() = default;

bool depthProcessSegmentation::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("depthProcessSegmentation"), createDepthProcessSegmentation,
        QStringLiteral("vyrAbstractProcessDepthSegmentation"));
}

QString depthProcessSegmentation::description() const
{
    return QStringLiteral("depthProcessSegmentation");
}

QString depthProcessSegmentation::identifier() const
{
    return QStringLiteral("depthProcessSegmentation");
}

void depthProcessSegmentation::setColorImg(const vyrDataImage& image)
{
    d_func()->colorImage = image;
}

void depthProcessSegmentation::setDepthImg(const vyrDataImage& image)
{
    d_func()->depthImage = image;
}

void depthProcessSegmentation::setParameterFile(const std::string& fileName, std::string directory)
{
    std::string error;
    if (!d_func()->bridge.setParameterFile(fileName, directory, error)) {
        std::cerr << "depthProcessSegmentation: the parameter file " << directory << fileName
                  << " was refused, no people will be detected: " << error << std::endl;
        VYR_LOG(17) << "depthProcessSegmentation: parameter file refused:" << QString::fromStdString(error);
        setConfigurationError("the people detection's parameter file " + directory + fileName + " was refused: " +
                              error);
    } else {
        // Replaces the text of an earlier refusal, including one from computeEquationPlan, so the
        // plane has to be fitted after the file is read.
        setConfigurationError(std::string());
    }
}

void depthProcessSegmentation::setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth* calibration)
{
    depthProcessSegmentationPrivate* d = d_func();
    d->calibration = calibration;
    // A null calibration is stored too: it turns off plane fitting and both corrections, while the
    // bridge keeps the intrinsics it had.
    if (calibration)
        d->bridge.setCalibrationParams(calibration->getIntrinsicMatrix());
}

void depthProcessSegmentation::computeEquationPlan(const vyrDataContext* context)
{
    depthProcessSegmentationPrivate* d = d_func();
    if (d->calibration)
        d->groundPlane = d->calibration->computePlaneEquationFromContextualObjects(context);
    // A plane that is not finite puts every point off the floor: no person
    // would ever be found.
    if (d->groundPlane.size() >= 4 &&
        !std::isfinite(d->groundPlane[0] + d->groundPlane[1] + d->groundPlane[2] + d->groundPlane[3])) {
        // One sum tests all four coefficients, since a NaN or an infinity survives addition and
        // opposite infinities give NaN: (0, inf, 0, -inf) is refused.
        std::ostringstream plane;
        plane << "the ground plane fitted from the scene context is not finite: a = " << d->groundPlane[0]
              << ", b = " << d->groundPlane[1] << ", c = " << d->groundPlane[2] << ", d = " << d->groundPlane[3];
        std::cerr << "depthProcessSegmentation: " << plane.str() << std::endl;
        setConfigurationError(plane.str());
        d->groundPlane.clear();
    }
    // Handed over even when empty, so that after a refusal the detector is given the same missing
    // plane as the corrections here.
    d->bridge.getDetector().setFloorPlane(d->groundPlane);
}

void depthProcessSegmentation::getPhysicalObjs(PhysicalObjs& objects)
{
    depthProcessSegmentationPrivate* d = d_func();
    const CSynchronizer stamp = getSynchronizer();
    const Harbor2Vyr::Frame frame(d->colorImage.getImage(), d->depthImage.getImage(), stamp);
    objects.clear();
    const bool read = d->bridge.apply(frame, objects);
    // A frame the detector refused (or one that restarted its background
    // model) is named by its number and time.
    const std::string& message = d->bridge.getDetector().lastMessage();
    // A message can also come with a frame that was read, so the flag picks the wording: a 3 x 2
    // depth frame against a 640 x 480 model is logged as skipped.
    if (!message.empty())
        std::cerr << "depthProcessSegmentation: frame " << stamp.getFrameNumber() << " ("
                  << stamp.getDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString() << ")"
                  << (read ? ": " : " skipped: ") << message << std::endl;
    if (d->calibration && !d->groundPlane.empty())
        adjustHeightFunc(d->calibration, d->groundPlane, objects);
}

void depthProcessSegmentation::getBackgroundDepthMap(cv::Mat& map)
{
    d_func()->bridge.getBackgroundDepthMap(map);
}

// Unlike the correction in getPhysicalObjs, this one leaves the stored height alone: in the ground
// plane test a height of 123 is still there afterwards.
void depthProcessSegmentation::adjustBoundingBox3d(PhysicalObjs& objects)
{
    depthProcessSegmentationPrivate* d = d_func();
    if (!d->calibration || d->groundPlane.empty())
        return;
    for (vyrDataPhysicalObject& object : objects)
        adjustBoundingBox3dFunc(d->calibration, d->groundPlane, object);
}

void depthProcessSegmentation::saveBackground(const std::string& path)
{
    std::cout << "\n depthProcessSegmentation, saveBackground: " << path;
    std::string error;
    // A failed save reaches only the error stream; the caller gets no result.
    if (!d_func()->bridge.saveBackground(path, error))
        std::cerr << "depthProcessSegmentation: " << error << std::endl;
}

bool depthProcessSegmentation::isConfigured() const
{
    return d_func()->bridge.isConfigured();
}

const Harbor2Vyr::CHarbor2VyrInterface& depthProcessSegmentation::bridge() const
{
    return d_func()->bridge;
}
