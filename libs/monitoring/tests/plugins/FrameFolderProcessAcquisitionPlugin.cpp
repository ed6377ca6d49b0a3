/*
 * Registers the test camera's process type on initialization; a refused registration is logged and
 * initialize() still returns true.
 */
#include "FrameFolderProcessAcquisitionPlugin.h"

#include "FrameFolderProcessAcquisition.h"
#include "vyrLog.h"

bool FrameFolderProcessAcquisitionPlugin::initialize()
{
    if (!FrameFolderProcessAcquisition::registered()) {
        VYR_LOG(17) << "Unable to register" << "opencvProcessAcquisition" << "type";
    }
    return true;
}
