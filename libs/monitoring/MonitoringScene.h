#pragma once

#include "monitoring/MonitoringSettings.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataContext.h"

#include <string>
#include <vector>

class vyrViewRGBD;

// Whether MonitoringScene::load fits the ground plane from the context's zones.
enum class PlaneFit
{
    None,
    Fitted
};

// Whether MonitoringScene::load names the context file first.
enum class ContextPathLine
{
    None,
    Printed // "File:" + path
};

// The room of a run: the scene context and the calibration read from the
// same file, and the ground plane fitted from the context's zones.
struct MonitoringScene
{
    vyrDataContext context;
    vyrAbstractDataCalibrationWithDepth calibration;
    std::vector<double> groundPlane; // a, b, c, d; empty when not fitted
    bool contextRead = false;
    // Why the room cannot be watched with this file, naming the value: the
    // context's or the calibration's refusal, or a ground plane that is not
    // finite. Empty when the file was accepted or could not be read at all.
    std::string refusal;

    // Reads cfg + "/DescriptionBasedEventRecognition/vyr_context.xml". When
    // the context is read: the calibration from the same file, the zones
    // left out of the ground-plane fit (the setting
    // ListContextualZonesRemovedPlanComputation of `settings`), the view (when given) gets
    // the context's elements and a copy of the calibration, and with
    // PlaneFit::Fitted the plane is fitted and printed as "Plane computation
    // done (n) : a = ..., b = ..., c = ..., d = ...". Otherwise prints "ERROR
    // reading the VyrContext XML file.Check the filename!". With
    // ContextPathLine::Printed the line "File:" + path comes first. True when
    // the context was read; false also when a value of the file was refused
    // (see refusal).
    bool load(const std::string& cfg, const MonitoringSettings& settings, vyrViewRGBD* view, PlaneFit plane,
              ContextPathLine pathLine);

    // False, after the line "Refused: " + refusal on the standard error
    // stream, when the file was refused; true otherwise.
    bool accepted() const;

    // When the context was read, the view gets the context's elements and a
    // copy of the calibration.
    void showIn(vyrViewRGBD& view) const;

    static std::string contextPath(const std::string& cfg);
};
