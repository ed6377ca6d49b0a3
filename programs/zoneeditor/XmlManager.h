#pragma once

#include "DepthMap.h"
#include "Zone.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <opencv2/core/persistence.hpp>

// Holds the camera parameters and reads and writes scene-context files.
// A child widget of the main window that draws nothing; it parents the
// reader's message boxes.
class XmlManager : public QWidget
{
    Q_OBJECT
public:
    explicit XmlManager(QWidget* parent = nullptr);

    // Sets FX, FY, CX, CY from "calibration.yml" in folder (empty or ending
    // with "/"). False, parameters unchanged, when the file or its 3 x 3
    // "depth_intrinsics" matrix cannot be read.
    bool readCameraParameters(QString folder);

    // Pixel (x, y) to camera space in millimetres, in place; z is overwritten
    // with the depth at the pixel (0 where the map does not cover it).
    void convert2Dto3D(double& x, double& y, double& z, const DepthMap& depthMap) const;
    // Camera space to pixel, in place; flag true when x, y and z share one
    // unit, false when x and y are in metres and z in millimetres.
    void convert3Dto2D(double& x, double& y, double& z, bool flag) const;

    bool saveContext(QString fileName, QList<Zone> zones, DepthMap depthMap);
    bool writeGlobalInformations();
    bool writeZones(QList<Zone> zones, DepthMap depthMap);

    // The zones of a scene-context file, current or older form. On failure
    // the list is empty and ok (when given) is false; the camera parameters
    // change only when the whole file could be read.
    QList<Zone> loadContextFile(QString fileName, bool* ok = nullptr);

    double FX = 0.0;
    double FY = 0.0;
    double CX = 0.0;
    double CY = 0.0;

private:
    double x_ = 0.0;
    double y_ = 0.0;
    double z_ = 0.0;
    cv::FileStorage storage;
};
