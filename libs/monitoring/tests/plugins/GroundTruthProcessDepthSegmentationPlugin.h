/*
 * Qt plug-in class that announces the one process type its detection registers; types() has to
 * repeat the name used in that registration.
 */
#pragma once

#include "mroPlugin.h"

// Registers the ground-truth people detection under "depthProcessSegmentation".
class GroundTruthProcessDepthSegmentationPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    QString name() const override { return QStringLiteral("GroundTruthProcessDepthSegmentationPlugin"); }
    QStringList types() const override { return {QStringLiteral("depthProcessSegmentation")}; }
    bool initialize() override;
};
