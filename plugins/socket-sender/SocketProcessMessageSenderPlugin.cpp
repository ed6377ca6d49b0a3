#include "SocketProcessMessageSenderPlugin.h"

#include "SocketProcessMessageSender.h"
#include "mroAbstractProcessFactory.h"
#include "vyrLog.h"

SocketProcessMessageSenderPlugin::SocketProcessMessageSenderPlugin()
    : mroPlugin(new SocketProcessMessageSenderPluginPrivate, nullptr)
{
}

SocketProcessMessageSenderPlugin::~SocketProcessMessageSenderPlugin() = default;

QString SocketProcessMessageSenderPlugin::description() const
{
    return QString();
}

QString SocketProcessMessageSenderPlugin::name() const
{
    return QStringLiteral("SocketProcessMessageSenderPlugin");
}

bool SocketProcessMessageSenderPlugin::initialize()
{
    const QString type = QStringLiteral("SocketProcessMessageSender");
    if (!mroAbstractProcessFactory::instance()->registerProcessType(type, createSocketProcessMessageSender,
                                                                    QStringLiteral("vyrAbstractProcessMessageSender"))) {
        VYR_LOG(17) << "Unable to register" << type << "type";
    }
    return true;
}

bool SocketProcessMessageSenderPlugin::uninitialize()
{
    return true;
}

QStringList SocketProcessMessageSenderPlugin::tags() const
{
    return QStringList();
}

QStringList SocketProcessMessageSenderPlugin::types() const
{
    return QStringList() << QStringLiteral("SocketProcessMessageSender");
}
