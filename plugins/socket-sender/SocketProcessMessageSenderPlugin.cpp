/*
 * Makes the socket sender available to the plug-in host: loading runs initialize(), which enters
 * the process type in the factory, and types() gives the name under which it can be created there.
 */
#include "SocketProcessMessageSenderPlugin.h"

#include "SocketProcessMessageSender.h"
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
    // registered() carries out the registration as well as reporting on it, so this call is no
    // mere check and must stay.
    if (!SocketProcessMessageSender::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("SocketProcessMessageSender") << "type";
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
