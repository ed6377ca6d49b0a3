#pragma once

#include "mroPlugin.h"

class rleProcessBlobsGenerationPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "rleProcessBlobsGeneration" of the family
// vyrAbstractProcessBlobsGeneration.
class rleProcessBlobsGenerationPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit rleProcessBlobsGenerationPlugin(QObject* parent = nullptr);
    ~rleProcessBlobsGenerationPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; true even when the registration fails.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
