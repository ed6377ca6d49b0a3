#pragma once

#include "mroPlugin.h"

class FrameToFrameTrackerProcessFrameToFrameTrackerPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "FrameToFrameTrackerProcessFrameToFrameTracker" of the family
// vyrAbstractProcessFrameToFrameTracker.
class FrameToFrameTrackerProcessFrameToFrameTrackerPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    FrameToFrameTrackerProcessFrameToFrameTrackerPlugin();
    ~FrameToFrameTrackerProcessFrameToFrameTrackerPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
