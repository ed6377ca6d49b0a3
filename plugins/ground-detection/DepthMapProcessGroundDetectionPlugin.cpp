/*
 * Publishes one ground detection process type to the plugin host. Its name appears as a literal in
 * both initialize() and types(), so a rename has to change both together.
 */
#include "DepthMapProcessGroundDetectionPlugin.h"

#include "DepthMapProcessGroundDetection.h"
#include "vyrLog.h"

DepthMapProcessGroundDetectionPlugin::DepthMapProcessGroundDetectionPlugin()
    : mroPlugin(new DepthMapProcessGroundDetectionPluginPrivate, nullptr)
{
}

DepthMapProcessGroundDetectionPlugin::~DepthMapProcessGroundDetectionPlugin() = default;

QString DepthMapProcessGroundDetectionPlugin::description() const
{
    return QString();
}

QString DepthMapProcessGroundDetectionPlugin::name() const
{
    return QStringLiteral("DepthMapProcessGroundDetectionPlugin");
}

bool DepthMapProcessGroundDetectionPlugin::initialize()
{
    // A failed registration is only logged: the plugin still reports a successful start, and
    // types() goes on listing the name.
    if (!DepthMapProcessGroundDetection::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("DepthMapProcessGroundDetection") << "type";
    }
    return true;
}

bool DepthMapProcessGroundDetectionPlugin::uninitialize()
{
    return true;
}

QStringList DepthMapProcessGroundDetectionPlugin::tags() const
{
    return QStringList();
}

QStringList DepthMapProcessGroundDetectionPlugin::types() const
{
    return QStringList() << QStringLiteral("DepthMapProcessGroundDetection");
}
