/*
 * Plugin object for the XML reader-writer: initialize() registers the process type with the
 * factory and types() announces the same name.
 */
#include "SimpleXMLReaderWriterProcessXMLReaderWriterPlugin.h"

#include "SimpleXMLReaderWriterProcessXMLReaderWriter.h"
#include "vyrLog.h"

SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::SimpleXMLReaderWriterProcessXMLReaderWriterPlugin()
    : mroPlugin(new SimpleXMLReaderWriterProcessXMLReaderWriterPluginPrivate, nullptr)
{
}

SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::~SimpleXMLReaderWriterProcessXMLReaderWriterPlugin() = default;

QString SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::description() const
{
    return QString();
}

QString SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::name() const
{
    return QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriterPlugin");
}

// Succeeds even when the factory refuses the type, as it does on a second call; the refusal shows
// only in the log.
bool SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::initialize()
{
    if (!SimpleXMLReaderWriterProcessXMLReaderWriter::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter") << "type";
    }
    return true;
}

bool SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::uninitialize()
{
    // Nothing is withdrawn from the factory here, so the type stays registered.
    return true;
}

QStringList SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::tags() const
{
    return QStringList();
}

QStringList SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::types() const
{
    // Must stay equal to the name registered and to the one identifier() returns.
    return QStringList() << QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");
}
