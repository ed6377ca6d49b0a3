#include "SimpleXMLReaderWriterProcessXMLReaderWriterPlugin.h"

#include "SimpleXMLReaderWriterProcessXMLReaderWriter.h"
#include "mroAbstractProcessFactory.h"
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

bool SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::initialize()
{
    const QString type = QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");
    if (!mroAbstractProcessFactory::instance()->registerProcessType(
            type, createSimpleXMLReaderWriterProcessXMLReaderWriter,
            QStringLiteral("vyrAbstractProcessXMLReaderWriter"))) {
        VYR_LOG(17) << "Unable to register" << type << "type";
    }
    return true;
}

bool SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::uninitialize()
{
    return true;
}

QStringList SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::tags() const
{
    return QStringList();
}

QStringList SimpleXMLReaderWriterProcessXMLReaderWriterPlugin::types() const
{
    return QStringList() << QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter");
}
