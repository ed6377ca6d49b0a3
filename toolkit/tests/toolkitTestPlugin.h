#pragma once

#include "mroAbstractProcess.h"
#include "mroPlugin.h"

// A process type registered by the test plug-in.
class toolkitTestProcess : public mroAbstractProcess
{
    Q_OBJECT
public:
    toolkitTestProcess() = default;
    QString identifier() const override { return QStringLiteral("toolkitTestProcess"); }
};

// Registers "toolkitTestProcess", then tries to register it a second time,
// which the factory refuses.
class toolkitTestProcessPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    QString name() const override { return QStringLiteral("toolkitTestProcessPlugin"); }
    QStringList types() const override { return {QStringLiteral("toolkitTestProcess")}; }
    bool initialize() override;
};
