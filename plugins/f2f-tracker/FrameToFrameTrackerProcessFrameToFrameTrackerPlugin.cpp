/*
 * Offers the tracker to the plugin system: initialize has the tracker class register its creation
 * function with the process factory, and types names what can then be created. The plugin keeps no
 * state of its own.
 */
#include "FrameToFrameTrackerProcessFrameToFrameTrackerPlugin.h"

#include "FrameToFrameTrackerProcessFrameToFrameTracker.h"
#include "vyrLog.h"

FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::FrameToFrameTrackerProcessFrameToFrameTrackerPlugin()
    : mroPlugin(new FrameToFrameTrackerProcessFrameToFrameTrackerPluginPrivate, nullptr)
{
}

FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::~FrameToFrameTrackerProcessFrameToFrameTrackerPlugin() = default;

QString FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::description() const
{
    return QString();
}

QString FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::name() const
{
    return QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTrackerPlugin");
}

bool FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::initialize()
{
    // This name, the one registered() gives the factory and the one in types() are separate
    // literals, so a renaming has to change them together.
    if (!FrameToFrameTrackerProcessFrameToFrameTracker::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker") << "type";
    }
    return true;
}

bool FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::uninitialize()
{
    // Does not take the type out of the factory again.
    return true;
}

QStringList FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::tags() const
{
    return QStringList();
}

QStringList FrameToFrameTrackerProcessFrameToFrameTrackerPlugin::types() const
{
    return QStringList() << QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker");
}
