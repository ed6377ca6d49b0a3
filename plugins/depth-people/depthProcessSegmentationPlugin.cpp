/*
 * Makes the people detection process available to the plug-in host: initialize passes its creator
 * to the process factory through depthProcessSegmentation::registered, and types lists the name it
 * is created by.
 */
#include "depthProcessSegmentationPlugin.h"

#include "depthProcessSegmentation.h"
#include "vyrLog.h"

depthProcessSegmentationPlugin::depthProcessSegmentationPlugin()
    : mroPlugin(new depthProcessSegmentationPluginPrivate, nullptr)
{
}

depthProcessSegmentationPlugin::~depthProcessSegmentationPlugin() = default;

QString depthProcessSegmentationPlugin::description() const
{
    return QString();
}

QString depthProcessSegmentationPlugin::name() const
{
    return QStringLiteral("depthProcessSegmentationPlugin");
}

bool depthProcessSegmentationPlugin::initialize()
{
    const bool ok = depthProcessSegmentation::registered();
    if (!ok) {
        VYR_LOG(17) << "Unable to register depthProcessSegmentation type";
    }
    return ok;
}

bool depthProcessSegmentationPlugin::uninitialize()
{
    return true;
}

QStringList depthProcessSegmentationPlugin::tags() const
{
    return QStringList();
}

QStringList depthProcessSegmentationPlugin::types() const
{
    // Must equal the name given to the factory in depthProcessSegmentation::registered, or the
    // listed type could not be created.
    return QStringList() << QStringLiteral("depthProcessSegmentation");
}
