/*
 * Makes the tracker available to the process factory when the plugin is initialized, and reports
 * the type name it provides.
 */
#include "FakeTrackerProcessFakeTrackerPlugin.h"

#include "FakeTrackerProcessFakeTracker.h"
#include "vyrLog.h"

FakeTrackerProcessFakeTrackerPlugin::FakeTrackerProcessFakeTrackerPlugin()
    : mroPlugin(new FakeTrackerProcessFakeTrackerPluginPrivate, nullptr)
{
}

FakeTrackerProcessFakeTrackerPlugin::~FakeTrackerProcessFakeTrackerPlugin() = default;

QString FakeTrackerProcessFakeTrackerPlugin::description() const
{
    return QString();
}

QString FakeTrackerProcessFakeTrackerPlugin::name() const
{
    return QStringLiteral("FakeTrackerProcessFakeTrackerPlugin");
}

bool FakeTrackerProcessFakeTrackerPlugin::initialize()
{
    // The call performs the registration and does not merely query it; a refusal is logged and
    // initialize still returns true.
    if (!FakeTrackerProcessFakeTracker::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("FakeTrackerProcessFakeTracker") << "type";
    }
    return true;
}

bool FakeTrackerProcessFakeTrackerPlugin::uninitialize()
{
    return true;
}

QStringList FakeTrackerProcessFakeTrackerPlugin::tags() const
{
    return QStringList();
}

QStringList FakeTrackerProcessFakeTrackerPlugin::types() const
{
    // Must stay the same string as the one registered and returned by the process's identifier().
    return QStringList() << QStringLiteral("FakeTrackerProcessFakeTracker");
}
