#pragma once

#include "mroPlugin.h"

class opencvProcessAcquisitionPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "opencvProcessAcquisition" of the family
// vyrAbstractProcessAcquisition.
class opencvProcessAcquisitionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    opencvProcessAcquisitionPlugin();
    // The copy gets its own private part, a copy of this one's.
    opencvProcessAcquisitionPlugin(const opencvProcessAcquisitionPlugin& other);
    ~opencvProcessAcquisitionPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
