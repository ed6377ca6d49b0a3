/*
 * Declares the plug-in object that Qt's plug-in system can load, which reports its own name and
 * the one process type it supplies.
 */
#pragma once

#include "mroPlugin.h"

// Registers the process type "vyrTestProcessAcquisition" in the family
// "vyrAbstractProcessAcquisition".
class vyrTestProcessAcquisitionPlugin : public mroPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID mroPlugin_iid)
    Q_INTERFACES(mroPlugin)
public:
    QString name() const override { return QStringLiteral("vyrTestProcessAcquisitionPlugin"); }
    QStringList types() const override { return {QStringLiteral("vyrTestProcessAcquisition")}; }
    bool initialize() override;
};
