/*
 * Makes the depth writer available to the process factory as a plug-in. initialize() does the real
 * work by calling the writer's registered(), after which the factory can create the type by the
 * name that types() reports. uninitialize() leaves that registration in place.
 */
#include "DepthCompressorProcessDataFlowWriterPlugin.h"

#include "DepthCompressorProcessDataFlowWriter.h"
#include "vyrLog.h"

DepthCompressorProcessDataFlowWriterPlugin::DepthCompressorProcessDataFlowWriterPlugin(QObject* parent)
    : mroPlugin(new DepthCompressorProcessDataFlowWriterPluginPrivate, parent)
{
}

// The cast is needed because d_ptr has the base type; it holds because both constructors here
// allocate this private class.
DepthCompressorProcessDataFlowWriterPlugin::DepthCompressorProcessDataFlowWriterPlugin(
    const DepthCompressorProcessDataFlowWriterPlugin& other)
    : mroPlugin(new DepthCompressorProcessDataFlowWriterPluginPrivate(
                    *static_cast<const DepthCompressorProcessDataFlowWriterPluginPrivate*>(other.d_ptr)),
                other.parent())
{
}

DepthCompressorProcessDataFlowWriterPlugin::~DepthCompressorProcessDataFlowWriterPlugin() = default;

QString DepthCompressorProcessDataFlowWriterPlugin::description() const
{
    return QString();
}

QString DepthCompressorProcessDataFlowWriterPlugin::name() const
{
    return QStringLiteral("DepthCompressorProcessDataFlowWriterPlugin");
}

bool DepthCompressorProcessDataFlowWriterPlugin::initialize()
{
    // A failure, such as a second initialisation with the type already registered, is only logged.
    if (!DepthCompressorProcessDataFlowWriter::registered()) {
        VYR_LOG(17) << "Unable to register DepthCompressorProcessDataFlowWriter type";
    }
    return true;
}

bool DepthCompressorProcessDataFlowWriterPlugin::uninitialize()
{
    return true;
}

QStringList DepthCompressorProcessDataFlowWriterPlugin::tags() const
{
    return QStringList();
}

QStringList DepthCompressorProcessDataFlowWriterPlugin::types() const
{
    // This must stay the same string that registered() gives the factory.
    return QStringList() << QStringLiteral("DepthCompressorProcessDataFlowWriter");
}
