#pragma once

#include "mroPlugin.h"

class DepthCompressorProcessDataFlowReaderPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "DepthCompressorProcessDataFlowReader" of the
// family vyrAbstractProcessDataFlowReader.
class DepthCompressorProcessDataFlowReaderPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit DepthCompressorProcessDataFlowReaderPlugin(QObject* parent = nullptr);
    DepthCompressorProcessDataFlowReaderPlugin(const DepthCompressorProcessDataFlowReaderPlugin& other);
    ~DepthCompressorProcessDataFlowReaderPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
