#pragma once

#include "PhysicalObjs.h"
#include "vyrAbstractProcess.h"

#include <string>

namespace cv {
class Mat;
}
class vyrAbstractDataCalibrationWithDepth;
class vyrDataContext;
class vyrDataImage;

// The depth family keeps no fields of its own; plug-ins extend this part.
class vyrAbstractProcessDepthSegmentationPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessDepthSegmentationPrivate() = default;
    explicit vyrAbstractProcessDepthSegmentationPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessDepthSegmentationPrivate() override = default;
};

// People detection from the colour and depth images of a frame. Every
// operation's default only writes the default-implementation notice.
class vyrAbstractProcessDepthSegmentation : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessDepthSegmentation();
    vyrAbstractProcessDepthSegmentation(const vyrAbstractProcessDepthSegmentation& other);
    ~vyrAbstractProcessDepthSegmentation() override;

    virtual void setColorImg(const vyrDataImage& image);
    virtual void setDepthImg(const vyrDataImage& image);
    // The path is the folder followed by the file name, joined as they are.
    virtual void setParameterFile(const std::string& fileName, std::string folder);
    // The caller keeps the calibration alive while the process is used.
    virtual void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth* calibration);
    virtual void computeEquationPlan(const vyrDataContext* context);
    // Empties the list and fills it with the objects of the last frame.
    virtual void getPhysicalObjs(PhysicalObjs& objects);
    virtual void getBackgroundDepthMap(cv::Mat& background);
    virtual void adjustBoundingBox3d(PhysicalObjs& objects);
    virtual void saveBackground(const std::string& fileName);

protected:
    explicit vyrAbstractProcessDepthSegmentation(vyrAbstractProcessDepthSegmentationPrivate* dd,
                                                 QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
