/*
 * Makes the segmentation process type available: initialize() registers it with the process
 * factory, and types() reports the same name.
 */
#include "mogBgSubProcessSegmentationPlugin.h"

#include "mogBgSubProcessSegmentation.h"
#include "vyrLog.h"

mogBgSubProcessSegmentationPlugin::mogBgSubProcessSegmentationPlugin(QObject* parent)
    : mroPlugin(new mogBgSubProcessSegmentationPluginPrivate, parent)
{
}

mogBgSubProcessSegmentationPlugin::~mogBgSubProcessSegmentationPlugin() = default;

QString mogBgSubProcessSegmentationPlugin::description() const
{
    return QString();
}

QString mogBgSubProcessSegmentationPlugin::name() const
{
    return QStringLiteral("mogBgSubProcessSegmentationPlugin");
}

bool mogBgSubProcessSegmentationPlugin::initialize()
{
    // A type that is already registered, as on a second initialize(), ends here too. The failure
    // is only logged, so the plug-in stays usable with the earlier registration.
    if (!mogBgSubProcessSegmentation::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("mogBgSubProcessSegmentation") << "type";
    }
    return true;
}

bool mogBgSubProcessSegmentationPlugin::uninitialize()
{
    return true;
}

QStringList mogBgSubProcessSegmentationPlugin::tags() const
{
    return QStringList();
}

QStringList mogBgSubProcessSegmentationPlugin::types() const
{
    return QStringList() << QStringLiteral("mogBgSubProcessSegmentation");
}
