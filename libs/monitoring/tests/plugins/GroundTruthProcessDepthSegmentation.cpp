/*
 * Replaces a computed people detection with persons read from a ground-truth file.
 * setParameterFile() picks this detection's file by its creation number, parses it and builds an
 * index by frame number; getPhysicalObjs() then looks up the synchronizer's current frame there
 * and turns each entry into an object. The parameter file therefore has to be set before persons
 * can be delivered.
 */
#include "GroundTruthProcessDepthSegmentation.h"

#include "Information3D.h"
#include "mroAbstractProcessFactory.h"
#include "vyrDataPhysicalObject.h"

#include <QFile>

#include <atomic>

#include <fstream>
#include <sstream>
#include <vector>

namespace {
// Counts the detections created in the process; atomic, so that two created at the same time still
// get different numbers.
std::atomic<int> instances{0};

mroAbstractProcess* createGroundTruthProcessDepthSegmentation()
{
    return new GroundTruthProcessDepthSegmentation;
}
} // namespace

GroundTruthProcessDepthSegmentation::GroundTruthProcessDepthSegmentation()
    : vyrAbstractProcessDepthSegmentation(new vyrAbstractProcessDepthSegmentationPrivate), m_instance(instances++)
{
}

bool GroundTruthProcessDepthSegmentation::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("depthProcessSegmentation"), createGroundTruthProcessDepthSegmentation,
        QStringLiteral("vyrAbstractProcessDepthSegmentation"));
}

void GroundTruthProcessDepthSegmentation::setParameterFile(const std::string& fileName, std::string folder)
{
    std::ifstream in(folder + fileName);
    std::string line;
    std::vector<std::string> paths;
    // Lines with another label or without a path are skipped. The path ends at its first blank,
    // because it is read as one word.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label;
        std::string path;
        if ((fields >> label >> path) && label == "groundTruthMobiles")
            paths.push_back(path);
    }
    // Like the people detection, a parameter file that gives nothing to read
    // is refused.
    if (paths.empty()) {
        setConfigurationError("the test people detection's parameter file " + folder + fileName +
                              " names no ground truth");
        return;
    }
    setConfigurationError(std::string());
    // With two paths, the detections numbered 0, 1 and 2 read paths 0, 1 and 0. The list is known
    // not to be empty here, so the remainder is defined.
    QFile file(QString::fromStdString(paths[size_t(m_instance) % paths.size()]));
    if (file.open(QIODevice::ReadOnly) && MobileObjectXml::parse(file.readAll(), m_truth))
        m_frames = std::make_unique<MobileObjectXml::FrameIndex>(m_truth);
}

// This setter and the three after it ignore their input: the persons depend on the frame number
// alone.
void GroundTruthProcessDepthSegmentation::setColorImg(const vyrDataImage&) {}

void GroundTruthProcessDepthSegmentation::setDepthImg(const vyrDataImage&) {}

void GroundTruthProcessDepthSegmentation::setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth*) {}

void GroundTruthProcessDepthSegmentation::computeEquationPlan(const vyrDataContext*) {}

// The list is emptied first, so it holds this frame's persons only, and none as long as no ground
// truth is loaded.
void GroundTruthProcessDepthSegmentation::getPhysicalObjs(PhysicalObjs& objects)
{
    objects.clear();
    if (!m_frames)
        return;
    for (const MobileObjectXml::ReadMobile& m : m_frames->read(getSynchronizer().getFrameNumber())) {
        vyrDataPhysicalObject object;
        object.setType("PERSON");
        object.setBoundingBox2D(cv::Rect(m.x, m.y, m.width, m.height));
        // The box grows from the position towards larger coordinates: px 2.0 with w3D 0.5 gives x1
        // 2.0 and x2 2.5.
        BoundingBox3D box;
        box.x1 = m.px;
        box.y1 = m.py;
        box.z1 = m.pz;
        box.x2 = m.px + m.w3D;
        box.y2 = m.py + m.l3D;
        box.z2 = m.pz + m.h3D;
        object.setBoundingBox3D(box);
        const cv::Point3f position(m.px, m.py, m.pz);
        object.setPosition(position);
        Information3D information;
        information.setHeight(m.h3D);
        information.setWidth(m.w3D);
        information.setDepth(m.l3D);
        information.setPosition(position);
        information.setCentroidPosition(position);
        object.setInformation3D(information);
        objects.push_back(object);
    }
}
