#pragma once

#include "CHarbor2VyrInterface.h"
#include "GroundPlaneCorrection.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrDataImage.h"

#include <vector>

class depthProcessSegmentationPrivate : public vyrAbstractProcessDepthSegmentationPrivate
{
public:
    depthProcessSegmentationPrivate() = default;
    explicit depthProcessSegmentationPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessDepthSegmentationPrivate(base)
    {
    }
    ~depthProcessSegmentationPrivate() override = default;

    Harbor2Vyr::CHarbor2VyrInterface bridge;
    vyrDataImage colorImage; // 8-bit BGR, buffer shared with the caller's image
    vyrDataImage depthImage; // 16-bit millimetres, buffer shared
    vyrAbstractDataCalibrationWithDepth* calibration = nullptr; // not owned
    std::vector<double> groundPlane;                          // a, b, c, d
};

// People from the colour and depth images of a frame, each a physical object
// of type "PERSON" (see CHarbor2VyrInterface). With a ground plane, every
// object's position is its centroid dropped onto the floor and its height
// that of its highest point above the floor.
//
// Order of use: setParameterFile (every model; a faulty file is reported and
// the process then yields no objects), setCalibrationWithDepth, optionally
// computeEquationPlan (a plane fitted that is not finite is refused by
// configurationError() and none is used), then per frame setSynchronizer, setColorImg,
// setDepthImg, getPhysicalObjs. One instance serves one camera stream.
class depthProcessSegmentation : public vyrAbstractProcessDepthSegmentation
{
    Q_OBJECT
public:
    depthProcessSegmentation();
    // Copies the toolkit and family parts only; the copy has a fresh bridge.
    depthProcessSegmentation(const depthProcessSegmentation& other);
    ~depthProcessSegmentation() override;

    static bool registered();

    QString description() const override;
    QString identifier() const override;

    void setColorImg(const vyrDataImage& image) override;
    void setDepthImg(const vyrDataImage& image) override;
    void setParameterFile(const std::string& fileName, std::string directory) override;
    void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth* calibration) override;
    void computeEquationPlan(const vyrDataContext* context) override;
    void getPhysicalObjs(PhysicalObjs& objects) override;
    void getBackgroundDepthMap(cv::Mat& map) override;
    void adjustBoundingBox3d(PhysicalObjs& objects) override;
    void saveBackground(const std::string& path) override;

    // False until a parameter file and all its models were read.
    bool isConfigured() const;
    const Harbor2Vyr::CHarbor2VyrInterface& bridge() const;

private:
    depthProcessSegmentationPrivate* d_func() { return static_cast<depthProcessSegmentationPrivate*>(d_ptr); }
    const depthProcessSegmentationPrivate* d_func() const
    {
        return static_cast<const depthProcessSegmentationPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createDepthProcessSegmentation();
