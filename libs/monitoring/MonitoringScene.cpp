#include "monitoring/MonitoringScene.h"

#include "vyrViewRGBD.h"

#include <iostream>

std::string MonitoringScene::contextPath(const std::string& cfg)
{
    return cfg + "/DescriptionBasedEventRecognition/vyr_context.xml";
}

bool MonitoringScene::load(const std::string& cfg, const MonitoringSettings& settings, vyrViewRGBD* view,
                           PlaneFit plane, ContextPathLine pathLine)
{
    const std::string path = contextPath(cfg);
    if (pathLine == ContextPathLine::Printed)
        std::cout << "File:" << path << std::endl;
    const QString file = QString::fromLocal8Bit(path.c_str());
    contextRead = context.read(file);
    groundPlane.clear();
    if (!contextRead) {
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;
        return false;
    }
    calibration.read(file);
    calibration.setListContextObjectsForbiddenInPlanComputation(settings.listContextualZonesRemovedPlanComputation);
    if (view)
        showIn(*view);
    if (plane == PlaneFit::Fitted) {
        groundPlane = calibration.computePlaneEquationFromContextualObjects(&context);
        // A context without usable zones gives no plane: the run goes on
        // without one, as with an unreadable context.
        if (groundPlane.size() < 4) {
            std::cout << "Plane computation done (" << groundPlane.size() << ")" << std::endl;
            groundPlane.clear();
        } else {
            std::cout << "Plane computation done (" << groundPlane.size() << ") : a = " << groundPlane[0]
                      << ", b = " << groundPlane[1] << ", c = " << groundPlane[2] << ", d = " << groundPlane[3]
                      << std::endl;
        }
    }
    return true;
}

void MonitoringScene::showIn(vyrViewRGBD& view) const
{
    if (!contextRead)
        return;
    view.setContextInfo(context.getContext());
    view.setCalibrationWithDepth(calibration);
}
