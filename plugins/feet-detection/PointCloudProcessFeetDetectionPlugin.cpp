/*
 * Offers the feet detection to the plugin system: initialize() registers the process type with the
 * factory, and types() announces it by the same name.
 */
#include "PointCloudProcessFeetDetectionPlugin.h"

#include "PointCloudProcessFeetDetection.h"
#include "vyrLog.h"

PointCloudProcessFeetDetectionPlugin::PointCloudProcessFeetDetectionPlugin()
    : mroPlugin(new PointCloudProcessFeetDetectionPluginPrivate, nullptr)
{
}

PointCloudProcessFeetDetectionPlugin::~PointCloudProcessFeetDetectionPlugin() = default;

QString PointCloudProcessFeetDetectionPlugin::description() const
{
    return QString();
}

QString PointCloudProcessFeetDetectionPlugin::name() const
{
    return QStringLiteral("PointCloudProcessFeetDetectionPlugin");
}

bool PointCloudProcessFeetDetectionPlugin::initialize()
{
    if (!PointCloudProcessFeetDetection::registered()) {
        // A failed registration is only logged and does not stop the plugin from initializing.
        VYR_LOG(17) << "Unable to register" << QStringLiteral("PointCloudProcessFeetDetection") << "type";
    }
    return true;
}

bool PointCloudProcessFeetDetectionPlugin::uninitialize()
{
    return true;
}

QStringList PointCloudProcessFeetDetectionPlugin::tags() const
{
    return QStringList();
}

QStringList PointCloudProcessFeetDetectionPlugin::types() const
{
    // Has to match the name used in PointCloudProcessFeetDetection::registered(), or the announced
    // type would not be the one registered.
    return QStringList() << QStringLiteral("PointCloudProcessFeetDetection");
}
