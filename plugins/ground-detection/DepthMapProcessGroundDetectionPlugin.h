#pragma once

#include "mroPlugin.h"

class DepthMapProcessGroundDetectionPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "DepthMapProcessGroundDetection" of the family
// vyrAbstractProcessGroundDetection.
class DepthMapProcessGroundDetectionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    DepthMapProcessGroundDetectionPlugin();
    ~DepthMapProcessGroundDetectionPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
