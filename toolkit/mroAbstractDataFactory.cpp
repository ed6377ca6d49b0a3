/*
 * Forwards registration and lookup to one registry keyed by type name, and builds objects by
 * calling the creator function found there.
 */
#include "mroAbstractDataFactory.h"

mroAbstractDataFactory* mroAbstractDataFactory::instance()
{
    // Built on the first call, so static initialisers in other files can already register types.
    static mroAbstractDataFactory factory;
    return &factory;
}

bool mroAbstractDataFactory::registerDataType(const QString& type, Creator creator, const QString& family)
{
    return m_types.add(type, creator, family);
}

bool mroAbstractDataFactory::unregisterDataType(const QString& type)
{
    return m_types.remove(type);
}

mroAbstractData* mroAbstractDataFactory::create(const QString& type) const
{
    const Creator creator = m_types.creator(type);
    return creator ? creator() : nullptr;
}

QStringList mroAbstractDataFactory::types(const QString& family) const
{
    return m_types.types(family);
}
