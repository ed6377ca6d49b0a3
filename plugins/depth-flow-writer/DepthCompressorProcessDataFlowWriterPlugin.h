#pragma once

#include "mroPlugin.h"

class DepthCompressorProcessDataFlowWriterPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "DepthCompressorProcessDataFlowWriter" of the
// family vyrAbstractProcessDataFlowWriter.
class DepthCompressorProcessDataFlowWriterPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit DepthCompressorProcessDataFlowWriterPlugin(QObject* parent = nullptr);
    DepthCompressorProcessDataFlowWriterPlugin(const DepthCompressorProcessDataFlowWriterPlugin& other);
    ~DepthCompressorProcessDataFlowWriterPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
