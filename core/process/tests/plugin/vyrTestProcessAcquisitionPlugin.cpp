/*
 * Registers the test acquisition type on initialisation and logs at level 17 if that fails.
 */
#include "vyrTestProcessAcquisitionPlugin.h"

#include "vyrLog.h"
#include "vyrTestProcessAcquisition.h"

bool vyrTestProcessAcquisitionPlugin::initialize()
{
    if (!vyrTestProcessAcquisition::registered()) {
        VYR_LOG(17) << "Unable to register" << "vyrTestProcessAcquisition" << "type";
    }
    return true;
}
