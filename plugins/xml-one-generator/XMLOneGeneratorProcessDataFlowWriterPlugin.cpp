/*
 * Plugin object that registers one process type with the process factory when initialize() runs
 * and names that same type in types().
 */
#include "XMLOneGeneratorProcessDataFlowWriterPlugin.h"

#include "XMLOneGeneratorProcessDataFlowWriter.h"
#include "vyrLog.h"

XMLOneGeneratorProcessDataFlowWriterPlugin::XMLOneGeneratorProcessDataFlowWriterPlugin(QObject* parent)
    : mroPlugin(new XMLOneGeneratorProcessDataFlowWriterPluginPrivate, parent)
{
}

// The private part is copied, not shared, and the parent is taken from the other plugin; this
// constructor carries nothing else over.
XMLOneGeneratorProcessDataFlowWriterPlugin::XMLOneGeneratorProcessDataFlowWriterPlugin(
    const XMLOneGeneratorProcessDataFlowWriterPlugin& other)
    : mroPlugin(new XMLOneGeneratorProcessDataFlowWriterPluginPrivate(
                    *static_cast<const XMLOneGeneratorProcessDataFlowWriterPluginPrivate*>(other.d_ptr)),
                other.parent())
{
}

XMLOneGeneratorProcessDataFlowWriterPlugin::~XMLOneGeneratorProcessDataFlowWriterPlugin() = default;

QString XMLOneGeneratorProcessDataFlowWriterPlugin::description() const
{
    return QString();
}

QString XMLOneGeneratorProcessDataFlowWriterPlugin::name() const
{
    return QStringLiteral("XMLOneGeneratorProcessDataFlowWriterPlugin");
}

bool XMLOneGeneratorProcessDataFlowWriterPlugin::initialize()
{
    // The call performs the registration; it does not ask whether one was made.
    if (!XMLOneGeneratorProcessDataFlowWriter::registered()) {
        VYR_LOG(17) << "Unable to register XMLOneGeneratorProcessDataFlowWriter type";
    }
    return true;
}

bool XMLOneGeneratorProcessDataFlowWriterPlugin::uninitialize()
{
    // The factory is not touched, so the registration outlives this call.
    return true;
}

QStringList XMLOneGeneratorProcessDataFlowWriterPlugin::tags() const
{
    return QStringList();
}

QStringList XMLOneGeneratorProcessDataFlowWriterPlugin::types() const
{
    // Has to match the type name passed in registered().
    return QStringList() << QStringLiteral("XMLOneGeneratorProcessDataFlowWriter");
}
