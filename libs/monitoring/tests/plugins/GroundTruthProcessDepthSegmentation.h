#pragma once

#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrAbstractProcessDepthSegmentation.h"

#include <QDomDocument>

#include <memory>

// A people detection for the tests of the monitoring programs, registered
// under "depthProcessSegmentation": it finds in each frame exactly the people
// of the generated scene's ground truth. The parameter file holds the line
// "groundTruthMobiles <path>" naming the scene's ground-truth actors
// (mobile-object XML); a frame's persons are those of its frame number, each
// with the image box, the floor position, the 3-D box and the height, width
// and depth the ground truth gives. With several such lines (one per camera
// of a multi-camera program), the detections created in the process take
// the lines in turn: the first the first line, the second the second, and
// so on, starting again after the last.
class GroundTruthProcessDepthSegmentation : public vyrAbstractProcessDepthSegmentation
{
    Q_OBJECT
public:
    GroundTruthProcessDepthSegmentation();

    static bool registered();

    void setParameterFile(const std::string& fileName, std::string folder) override;
    void setColorImg(const vyrDataImage& image) override;
    void setDepthImg(const vyrDataImage& image) override;
    void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth* calibration) override;
    void computeEquationPlan(const vyrDataContext* context) override;
    void getPhysicalObjs(PhysicalObjs& objects) override;

private:
    int m_instance;
    QDomDocument m_truth;
    std::unique_ptr<MobileObjectXml::FrameIndex> m_frames;
};
