/*
 * Base of the plug-ins, with empty defaults for the optional descriptions and a private object
 * that it owns.
 */
#include "mroPlugin.h"

mroPlugin::mroPlugin(QObject* parent) : QObject(parent), d_ptr(new mroPluginPrivate) {}

// Takes over dd, which must come from new because the destructor deletes it.
mroPlugin::mroPlugin(mroPluginPrivate* dd, QObject* parent) : QObject(parent), d_ptr(dd) {}

mroPlugin::~mroPlugin()
{
    delete d_ptr;
}

QString mroPlugin::description() const
{
    return QString();
}

QStringList mroPlugin::tags() const
{
    return QStringList();
}

QStringList mroPlugin::types() const
{
    return QStringList();
}

bool mroPlugin::uninitialize()
{
    return true;
}
