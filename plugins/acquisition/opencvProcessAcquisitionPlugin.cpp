/*
 * Makes the OpenCV acquisition available to programs that load it as a plug-in. Registration
 * happens in initialize(), and the remaining methods describe the plug-in to its host.
 */
#include "opencvProcessAcquisitionPlugin.h"

#include "opencvProcessAcquisition.h"
#include "vyrLog.h"

opencvProcessAcquisitionPlugin::opencvProcessAcquisitionPlugin()
    : mroPlugin(new opencvProcessAcquisitionPluginPrivate, nullptr)
{
}

opencvProcessAcquisitionPlugin::opencvProcessAcquisitionPlugin(const opencvProcessAcquisitionPlugin& other)
    : mroPlugin(new opencvProcessAcquisitionPluginPrivate(
                    *static_cast<const opencvProcessAcquisitionPluginPrivate*>(other.d_ptr)),
                nullptr)
{
}

opencvProcessAcquisitionPlugin::~opencvProcessAcquisitionPlugin() = default;

QString opencvProcessAcquisitionPlugin::description() const
{
    return QString();
}

QString opencvProcessAcquisitionPlugin::name() const
{
    return QStringLiteral("opencvProcessAcquisitionPlugin");
}

bool opencvProcessAcquisitionPlugin::initialize()
{
    // A second initialize() ends up here, because the type is already registered.
    if (!opencvProcessAcquisition::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("opencvProcessAcquisition") << "type";
    }
    return true;
}

bool opencvProcessAcquisitionPlugin::uninitialize()
{
    // Nothing is undone here, so the type is not withdrawn from the factory.
    return true;
}

QStringList opencvProcessAcquisitionPlugin::tags() const
{
    return QStringList();
}

QStringList opencvProcessAcquisitionPlugin::types() const
{
    // This must stay equal to the name used in opencvProcessAcquisition::registered(), since the
    // two literals are separate.
    return QStringList() << QStringLiteral("opencvProcessAcquisition");
}
