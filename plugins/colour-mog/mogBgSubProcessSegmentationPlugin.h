#pragma once

#include "mroPlugin.h"

class mogBgSubProcessSegmentationPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "mogBgSubProcessSegmentation" of the family
// vyrAbstractProcessSegmentation.
class mogBgSubProcessSegmentationPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit mogBgSubProcessSegmentationPlugin(QObject* parent = nullptr);
    ~mogBgSubProcessSegmentationPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
