/*
 * Registers the ground-truth detection's process type on initialization; a refused registration is
 * logged and initialize() still returns true.
 */
#include "GroundTruthProcessDepthSegmentationPlugin.h"

#include "GroundTruthProcessDepthSegmentation.h"
#include "vyrLog.h"

bool GroundTruthProcessDepthSegmentationPlugin::initialize()
{
    if (!GroundTruthProcessDepthSegmentation::registered()) {
        VYR_LOG(17) << "Unable to register" << "depthProcessSegmentation" << "type";
    }
    return true;
}
