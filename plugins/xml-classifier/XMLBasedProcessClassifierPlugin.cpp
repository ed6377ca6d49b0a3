/*
 * Announces the classifier to the plugin host: initialize() registers the process type with the
 * factory and passes on its answer, and types() lists the type's name.
 */
#include "XMLBasedProcessClassifierPlugin.h"

#include "XMLBasedProcessClassifier.h"
#include "vyrLog.h"

XMLBasedProcessClassifierPlugin::XMLBasedProcessClassifierPlugin(QObject* parent)
    : mroPlugin(new XMLBasedProcessClassifierPluginPrivate, parent)
{
}

XMLBasedProcessClassifierPlugin::~XMLBasedProcessClassifierPlugin() = default;

QString XMLBasedProcessClassifierPlugin::description() const
{
    return QString();
}

QString XMLBasedProcessClassifierPlugin::name() const
{
    return QStringLiteral("XMLBasedProcessClassifierPlugin");
}

bool XMLBasedProcessClassifierPlugin::initialize()
{
    const bool registered = XMLBasedProcessClassifier::registered();
    if (!registered)
        VYR_LOG(17) << "Unable to register XMLBasedProcessClassifier type.";
    return registered;
}

bool XMLBasedProcessClassifierPlugin::uninitialize()
{
    // Reports success without touching the factory; the registration is left as initialize() made
    // it.
    return true;
}

QStringList XMLBasedProcessClassifierPlugin::tags() const
{
    return QStringList();
}

QStringList XMLBasedProcessClassifierPlugin::types() const
{
    // This has to stay the same string that XMLBasedProcessClassifier::registered() gives to the
    // factory.
    return QStringList() << QStringLiteral("XMLBasedProcessClassifier");
}
