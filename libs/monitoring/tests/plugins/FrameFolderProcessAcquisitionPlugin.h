/*
 * Qt plug-in class that announces a single process type through types() and leaves the registering
 * itself to initialize(), defined in the source file.
 */
#pragma once

#include "mroPlugin.h"

// Registers the test camera under "opencvProcessAcquisition".
class FrameFolderProcessAcquisitionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    QString name() const override { return QStringLiteral("FrameFolderProcessAcquisitionPlugin"); }
    QStringList types() const override { return {QStringLiteral("opencvProcessAcquisition")}; }
    bool initialize() override;
};
