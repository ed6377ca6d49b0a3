#pragma once

#include "mroPlugin.h"

class XMLBasedProcessClassifierPluginPrivate : public mroPluginPrivate
{
};

// Provides the process type "XMLBasedProcessClassifier" of the family
// vyrAbstractProcessClassifier.
class XMLBasedProcessClassifierPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    explicit XMLBasedProcessClassifierPlugin(QObject* parent = nullptr);
    ~XMLBasedProcessClassifierPlugin() override;

    QString description() const override;
    QString name() const override;
    // Registers the process type; false when the factory refuses it.
    bool initialize() override;
    bool uninitialize() override;
    QStringList tags() const override;
    QStringList types() const override;
};
