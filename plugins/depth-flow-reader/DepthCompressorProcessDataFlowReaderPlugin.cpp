/*
 * Makes the depth flow reader available to the program as a plug-in. initialize() triggers the
 * registration of the process type, and types() names the same type; the other queries return
 * fixed values, and the plug-in adds no state of its own.
 */
#include "DepthCompressorProcessDataFlowReaderPlugin.h"

#include "DepthCompressorProcessDataFlowReader.h"
#include "vyrLog.h"

DepthCompressorProcessDataFlowReaderPlugin::DepthCompressorProcessDataFlowReaderPlugin(QObject* parent)
    : mroPlugin(new DepthCompressorProcessDataFlowReaderPluginPrivate, parent)
{
}

// The static_cast holds because both constructors give d_ptr this private type. The copy gets its
// own private object and the other's parent.
DepthCompressorProcessDataFlowReaderPlugin::DepthCompressorProcessDataFlowReaderPlugin(
    const DepthCompressorProcessDataFlowReaderPlugin& other)
    : mroPlugin(new DepthCompressorProcessDataFlowReaderPluginPrivate(
                    *static_cast<const DepthCompressorProcessDataFlowReaderPluginPrivate*>(other.d_ptr)),
                other.parent())
{
}

DepthCompressorProcessDataFlowReaderPlugin::~DepthCompressorProcessDataFlowReaderPlugin() = default;

QString DepthCompressorProcessDataFlowReaderPlugin::description() const
{
    return QString();
}

QString DepthCompressorProcessDataFlowReaderPlugin::name() const
{
    return QStringLiteral("DepthCompressorProcessDataFlowReaderPlugin");
}

bool DepthCompressorProcessDataFlowReaderPlugin::initialize()
{
    // A type that is registered already ends here too, so a second initialize() logs the message.
    if (!DepthCompressorProcessDataFlowReader::registered()) {
        VYR_LOG(17) << "Unable to register DepthCompressorProcessDataFlowReader type";
    }
    return true;
}

bool DepthCompressorProcessDataFlowReaderPlugin::uninitialize()
{
    return true;
}

QStringList DepthCompressorProcessDataFlowReaderPlugin::tags() const
{
    return QStringList();
}

QStringList DepthCompressorProcessDataFlowReaderPlugin::types() const
{
    return QStringList() << QStringLiteral("DepthCompressorProcessDataFlowReader");
}
