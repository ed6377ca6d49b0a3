#pragma once

#include "mroPlugin.h"

class SocketProcessMessageSenderPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "SocketProcessMessageSender" of the family
// vyrAbstractProcessMessageSender.
class SocketProcessMessageSenderPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    SocketProcessMessageSenderPlugin();
    ~SocketProcessMessageSenderPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
