/*
 * Loads the plug-in libraries and keeps the plug-in objects in loading order. initialize() walks
 * the folders that paths() gives, and uninitialize() walks the kept list backwards. locate() uses
 * the same folders to find other directories of the installation.
 */
#include "mroPluginManager.h"

#include "mroLogEngine.h"
#include "mroLogger.h"
#include "mroPlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

namespace {

QString executableDir()
{
    // Linux's link to the running program, so the result does not depend on the working folder.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath();
}

void log(int level, const QString& text)
{
    // Tested first so that no engine is built for an entry that write() would drop.
    if (mroLogger::instance()->level() <= level)
        mroLogEngine(level, false).stream() << text;
}

} // namespace

mroPluginManager* mroPluginManager::instance()
{
    static mroPluginManager manager;
    return &manager;
}

QStringList mroPluginManager::paths() const
{
    const QByteArray env = qgetenv("VYR_PLUGIN_PATH");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QDir::cleanPath(executableDir() + QStringLiteral("/../plugins"))};
}

QString mroPluginManager::locate(const QString& name) const
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    // VYR_PLUGIN_PATH's folders first, then the program's own.
    QStringList folders = paths();
    const QString own = QDir::cleanPath(executableDir() + QStringLiteral("/../plugins"));
    // Without VYR_PLUGIN_PATH the own folder is already the single entry of the list.
    if (!folders.contains(own))
        folders << own;
    QStringList candidates;
    // The inner cleanPath drops a trailing slash, which absolutePath() would otherwise take for
    // the end of the folder itself. With "/opt/a/plugins/" and the name "plugins/operators" the
    // candidate is "/opt/a/plugins/operators".
    for (const QString& path : folders)
        candidates << QDir::cleanPath(QFileInfo(QDir::cleanPath(path)).absolutePath() + QLatin1Char('/') + name);
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isDir())
            return candidate;
    return candidates.isEmpty() ? name : candidates.front();
}

QList<mroPlugin*> mroPluginManager::plugins() const
{
    return m_plugins;
}

bool mroPluginManager::initialize()
{
    if (m_initialized)
        return true;
    m_initialized = true;

    bool anyFolder = false;
    for (const QString& path : paths()) {
        const QDir dir(path);
        if (!dir.exists())
            continue;
        anyFolder = true;
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString full = dir.absoluteFilePath(file);
            // Judged by the file name's suffix alone; whether it is a toolkit plug-in shows only
            // after loading.
            if (!QLibrary::isLibrary(full))
                continue;
            // The library stays loaded when its loader goes: processes and
            // creators of the plug-in live as long as the program.
            QPluginLoader loader(full);
            auto* plugin = qobject_cast<mroPlugin*>(loader.instance());
            if (!plugin) {
                log(16, QStringLiteral("Not a plug-in: %1 (%2)").arg(full, loader.errorString()));
                continue;
            }
            // Kept before it is initialised, so a plug-in whose initialize() fails is still listed
            // and still gets its uninitialize() call.
            m_plugins.append(plugin);
            if (!plugin->initialize())
                log(16, QStringLiteral("Unable to initialize plug-in %1").arg(plugin->name()));
        }
    }
    return anyFolder;
}

void mroPluginManager::uninitialize()
{
    for (int i = m_plugins.size() - 1; i >= 0; --i)
        m_plugins[i]->uninitialize();
    m_plugins.clear();
    // Lets a later initialize() load and initialise the plug-ins again.
    m_initialized = false;
}
