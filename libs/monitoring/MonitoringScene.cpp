/*
 * Loads the scene file in stages: read the context, check it for refused values, read the
 * calibration, fill the view if there is one and, if asked, fit the ground plane. An unreadable
 * context or a refused value stops the sequence. load() returns false in both cases; accepted()
 * tells them apart, as only a refusal leaves text in refusal.
 */
#include "monitoring/MonitoringScene.h"

#include "vyrContextCheck.h"
#include "vyrViewRGBD.h"

#include <cmath>
#include <iostream>
#include <sstream>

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
    // Clears what an earlier load left, so an early return cannot leave an old plane or refusal.
    groundPlane.clear();
    refusal.clear();
    if (!contextRead) {
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;
        return false;
    }
    const std::string element = vyrContextCheck::elementRefusal(context.getContext());
    const std::string matrix = vyrContextCheck::calibrationRefusal(file);
    if (!element.empty() || !matrix.empty()) {
        // When both checks fail, the context element's reason is the one reported.
        refusal = "the scene context " + path + " was refused: " + (element.empty() ? matrix : element);
        return false;
    }
    calibration.read(file);
    // Must come before the fit below, which leaves these zones out.
    calibration.setListContextObjectsForbiddenInPlanComputation(settings.listContextualZonesRemovedPlanComputation);
    if (view)
        showIn(*view);
    if (plane == PlaneFit::Fitted) {
        // The finiteness test sums the coefficients: a NaN or infinity in one of them makes the
        // sum non-finite too.
        groundPlane = calibration.computePlaneEquationFromContextualObjects(&context);
        // A context without usable zones gives no plane: the run goes on
        // without one, as with an unreadable context.
        if (groundPlane.size() >= 4 &&
            !std::isfinite(groundPlane[0] + groundPlane[1] + groundPlane[2] + groundPlane[3])) {
            std::ostringstream plane;
            plane << "the ground plane fitted from the zones of " << path << " is not finite: a = " << groundPlane[0]
                  << ", b = " << groundPlane[1] << ", c = " << groundPlane[2] << ", d = " << groundPlane[3];
            refusal = plane.str();
            // A view given to load() was filled before this point and keeps the scene; only the
            // plane is dropped.
            groundPlane.clear();
            return false;
        }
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

bool MonitoringScene::accepted() const
{
    // An unreadable file passes here too, because load() leaves refusal empty for it.
    if (refusal.empty())
        return true;
    std::cerr << "Refused: " << refusal << std::endl;
    return false;
}

void MonitoringScene::showIn(vyrViewRGBD& view) const
{
    if (!contextRead)
        return;
    view.setContextInfo(context.getContext());
    view.setCalibrationWithDepth(calibration);
}
