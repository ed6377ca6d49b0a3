#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class mroPlugin;

// Finds and loads the process plug-ins. The folders searched are those of
// VYR_PLUGIN_PATH (colon-separated) when it is set, else "plugins" beside
// the program's own folder (bin/../plugins), in the build tree and in an
// installed tree alike.
class mroPluginManager
{
public:
    static mroPluginManager* instance();

    // Loads every shared library of the plug-in folders in file-name order
    // and initialises each one that is a toolkit plug-in; files that are not
    // are reported at level 16 and skipped. A second call does nothing.
    // Returns false only when no plug-in folder exists.
    bool initialize();
    // Uninitialises the plug-ins in reverse order. Libraries stay mapped:
    // processes they created may still be alive.
    void uninitialize();

    QStringList paths() const;
    // Where a folder named relative to the program's installation lies (the
    // operator plug-ins' "plugins/operators" of a configuration), never in
    // the working folder: beside each folder of VYR_PLUGIN_PATH (in the
    // folder that holds it), then beside the program's own plug-in folder
    // (bin/../plugins). The first of those that exists; when none does, the
    // first one tried. An absolute or empty name is returned as it is.
    QString locate(const QString& name) const;
    QList<mroPlugin*> plugins() const;

private:
    mroPluginManager() = default;

    bool m_initialized = false;
    QList<mroPlugin*> m_plugins;
};
