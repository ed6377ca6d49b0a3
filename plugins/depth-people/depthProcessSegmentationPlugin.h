#pragma once

#include "mroPlugin.h"

class depthProcessSegmentationPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "depthProcessSegmentation" of the family
// vyrAbstractProcessDepthSegmentation.
class depthProcessSegmentationPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    depthProcessSegmentationPlugin();
    ~depthProcessSegmentationPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type and returns whether that succeeded.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
