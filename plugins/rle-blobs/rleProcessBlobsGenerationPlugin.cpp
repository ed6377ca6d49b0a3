/*
 * Plug-in shell around the run-length blob process: initialize() registers the process type with
 * the factory, and the other methods report fixed strings or empty values.
 */
#include "rleProcessBlobsGenerationPlugin.h"

#include "rleProcessBlobsGeneration.h"
#include "vyrLog.h"

rleProcessBlobsGenerationPlugin::rleProcessBlobsGenerationPlugin(QObject* parent)
    : mroPlugin(new rleProcessBlobsGenerationPluginPrivate, parent)
{
}

rleProcessBlobsGenerationPlugin::~rleProcessBlobsGenerationPlugin() = default;

QString rleProcessBlobsGenerationPlugin::description() const
{
    return QString();
}

QString rleProcessBlobsGenerationPlugin::name() const
{
    return QStringLiteral("rleProcessBlobsGenerationPlugin");
}

bool rleProcessBlobsGenerationPlugin::initialize()
{
    // A second initialize() in the same program comes through here, because the factory already
    // knows the type; the refusal is logged as a warning and goes no further.
    if (!rleProcessBlobsGeneration::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("rleProcessBlobsGeneration") << "type";
    }
    return true;
}

bool rleProcessBlobsGenerationPlugin::uninitialize()
{
    return true;
}

QStringList rleProcessBlobsGenerationPlugin::tags() const
{
    return QStringList();
}

QStringList rleProcessBlobsGenerationPlugin::types() const
{
    return QStringList() << QStringLiteral("rleProcessBlobsGeneration");
}
