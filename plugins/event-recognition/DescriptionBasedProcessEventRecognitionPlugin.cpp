/*
 * Offers one process type to the plug-in manager. initialize() sets off the registration by
 * calling registered() on the process class, and types() gives the same type name as text, so the
 * two must stay in step. The object keeps no state of its own beyond the private part handed to
 * mroPlugin.
 */
#include "DescriptionBasedProcessEventRecognitionPlugin.h"

#include "DescriptionBasedProcessEventRecognition.h"
#include "vyrLog.h"

DescriptionBasedProcessEventRecognitionPlugin::DescriptionBasedProcessEventRecognitionPlugin()
    : mroPlugin(new DescriptionBasedProcessEventRecognitionPluginPrivate, nullptr)
{
}

// The unchecked cast of the other's d_ptr holds as long as both constructors hand the base class a
// private part of this type.
DescriptionBasedProcessEventRecognitionPlugin::DescriptionBasedProcessEventRecognitionPlugin(
    const DescriptionBasedProcessEventRecognitionPlugin& other)
    : mroPlugin(new DescriptionBasedProcessEventRecognitionPluginPrivate(
                    *static_cast<const DescriptionBasedProcessEventRecognitionPluginPrivate*>(other.d_ptr)),
                nullptr)
{
}

DescriptionBasedProcessEventRecognitionPlugin::~DescriptionBasedProcessEventRecognitionPlugin() = default;

QString DescriptionBasedProcessEventRecognitionPlugin::description() const
{
    return QString();
}

QString DescriptionBasedProcessEventRecognitionPlugin::name() const
{
    return QStringLiteral("DescriptionBasedProcessEventRecognitionPlugin");
}

bool DescriptionBasedProcessEventRecognitionPlugin::initialize()
{
    // The result decides just the log line.
    if (!DescriptionBasedProcessEventRecognition::registered()) {
        VYR_LOG(17) << "Unable to register" << QStringLiteral("DescriptionBasedProcessEventRecognition") << "type";
    }
    return true;
}

bool DescriptionBasedProcessEventRecognitionPlugin::uninitialize()
{
    return true;
}

QStringList DescriptionBasedProcessEventRecognitionPlugin::tags() const
{
    return QStringList();
}

QStringList DescriptionBasedProcessEventRecognitionPlugin::types() const
{
    return QStringList() << QStringLiteral("DescriptionBasedProcessEventRecognition");
}
