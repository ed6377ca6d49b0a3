#pragma once

#include "mroPlugin.h"

class PointCloudProcessFeetDetectionPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "PointCloudProcessFeetDetection" of the family
// vyrAbstractProcessFeetDetection.
class PointCloudProcessFeetDetectionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    PointCloudProcessFeetDetectionPlugin();
    ~PointCloudProcessFeetDetectionPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
