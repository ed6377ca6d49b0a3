/*
 * Registers one process type with the factory when the plug-in is initialised, then again under
 * the same name, so that the refusal and its log entry can be observed.
 */
#include "toolkitTestPlugin.h"

#include "mroAbstractProcessFactory.h"
#include "mroLogEngine.h"
#include "mroLogger.h"

namespace {
mroAbstractProcess* createToolkitTestProcess()
{
    return new toolkitTestProcess;
}

void registerType(const QString& type)
{
    if (!mroAbstractProcessFactory::instance()->registerProcessType(type, createToolkitTestProcess,
                                                                    QStringLiteral("mroAbstractProcess"))) {
        // Tested before the stream is made, so that no text is put together for an entry the
        // logger's level would drop.
        if (mroLogger::instance()->level() <= 17)
            mroLogEngine(17, false).stream() << "Unable to register" << type << "type";
    }
}
} // namespace

bool toolkitTestProcessPlugin::initialize()
{
    registerType(QStringLiteral("toolkitTestProcess"));
    registerType(QStringLiteral("toolkitTestProcess"));
    // The refused registration does not count as a failure of the plug-in.
    return true;
}
