#pragma once

#include "mroPlugin.h"

class DescriptionBasedProcessEventRecognitionPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "DescriptionBasedProcessEventRecognition" of the
// family vyrAbstractProcessEventRecognition.
class DescriptionBasedProcessEventRecognitionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    DescriptionBasedProcessEventRecognitionPlugin();
    // A new plug-in object with a copy of the other's toolkit part.
    DescriptionBasedProcessEventRecognitionPlugin(const DescriptionBasedProcessEventRecognitionPlugin& other);
    ~DescriptionBasedProcessEventRecognitionPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
