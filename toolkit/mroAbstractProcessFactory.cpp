/*
 * Passes requests to one registry that ties a process type name to a creator function and a family
 * name; create() looks up the function, then calls it.
 */
#include "mroAbstractProcessFactory.h"

mroAbstractProcessFactory* mroAbstractProcessFactory::instance()
{
    static mroAbstractProcessFactory factory;
    return &factory;
}

bool mroAbstractProcessFactory::registerProcessType(const QString& type, Creator creator,
                                                    const QString& family)
{
    return m_types.add(type, creator, family);
}

bool mroAbstractProcessFactory::unregisterProcessType(const QString& type)
{
    // Creators are plain function pointers, so a plug-in's types must be removed before its
    // library is unloaded, or the table keeps dangling addresses.
    return m_types.remove(type);
}

mroAbstractProcess* mroAbstractProcessFactory::create(const QString& type) const
{
    const Creator creator = m_types.creator(type);
    // The factory keeps no pointer to the new process, so its lifetime is the caller's concern.
    return creator ? creator() : nullptr;
}

QStringList mroAbstractProcessFactory::types() const
{
    return m_types.types();
}

QStringList mroAbstractProcessFactory::types(const QString& family) const
{
    return m_types.types(family);
}

QString mroAbstractProcessFactory::family(const QString& type) const
{
    return m_types.family(type);
}
