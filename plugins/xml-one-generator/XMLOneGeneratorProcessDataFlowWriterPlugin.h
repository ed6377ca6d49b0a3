#pragma once

#include "mroPlugin.h"

class XMLOneGeneratorProcessDataFlowWriterPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "XMLOneGeneratorProcessDataFlowWriter" of the
// family vyrAbstractProcessDataFlowWriter.
class XMLOneGeneratorProcessDataFlowWriterPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit XMLOneGeneratorProcessDataFlowWriterPlugin(QObject* parent = nullptr);
    XMLOneGeneratorProcessDataFlowWriterPlugin(const XMLOneGeneratorProcessDataFlowWriterPlugin& other);
    ~XMLOneGeneratorProcessDataFlowWriterPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
