#pragma once

// Loading the process plug-ins under test and creating their processes by
// type name, as programs do.

#include "mroAbstractProcess.h"
#include "mroAbstractProcessFactory.h"
#include "mroPlugin.h"
#include "mroPluginManager.h"

#include <QPluginLoader>
#include <QString>

#include <map>
#include <memory>

namespace vyrTest
{

// The process plug-in in `file`, loaded and initialised once for the whole
// test program; nullptr when it does not load (then *error, when given, says
// why).
inline mroPlugin* loadPlugin(const QString& file, QString* error = nullptr)
{
    struct Loaded
    {
        std::unique_ptr<QPluginLoader> loader;
        mroPlugin* plugin = nullptr;
    };
    static std::map<QString, Loaded> loaded;
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        Loaded entry;
        entry.loader = std::make_unique<QPluginLoader>(file);
        entry.plugin = qobject_cast<mroPlugin*>(entry.loader->instance());
        if (entry.plugin)
            entry.plugin->initialize();
        found = loaded.emplace(file, std::move(entry)).first;
    }
    if (error && !found->second.plugin)
        *error = found->second.loader->errorString();
    return found->second.plugin;
}

// The plug-ins of the plug-in folder (VYR_PLUGIN_PATH, else the build's),
// loaded by the plug-in manager once for the whole test program; false when
// none could be loaded.
inline bool loadPluginFolder()
{
    static const bool loaded = mroPluginManager::instance()->initialize();
    return loaded;
}

// The plug-in of the given name among those the plug-in manager has loaded;
// nullptr when there is none.
inline mroPlugin* managedPlugin(const QString& name)
{
    for (mroPlugin* plugin : mroPluginManager::instance()->plugins())
        if (plugin->name() == name)
            return plugin;
    return nullptr;
}

// A new process of the given type from the process factory, seen through its
// family; nullptr when the type is unknown or not of that family.
template <typename Family>
std::unique_ptr<Family> createProcess(const QString& type)
{
    std::unique_ptr<mroAbstractProcess> process(mroAbstractProcessFactory::instance()->create(type));
    auto* family = dynamic_cast<Family*>(process.get());
    if (!family)
        return nullptr;
    process.release();
    return std::unique_ptr<Family>(family);
}

} // namespace vyrTest
