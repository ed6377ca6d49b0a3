/*
 * Keeps a hash from view type name to creator function, filled by registration and read by
 * create().
 */
#include "mroAbstractViewFactory.h"

mroAbstractViewFactory* mroAbstractViewFactory::instance()
{
    static mroAbstractViewFactory factory;
    return &factory;
}

bool mroAbstractViewFactory::registerViewType(const QString& type, Creator creator)
{
    // The first registration wins: a second creator for the same name is refused and the first
    // stays.
    if (type.isEmpty() || !creator || m_types.contains(type))
        return false;
    m_types.insert(type, creator);
    return true;
}

mroAbstractView* mroAbstractViewFactory::create(const QString& type) const
{
    // The nullptr default covers unknown types without inserting an entry.
    Creator creator = m_types.value(type, nullptr);
    return creator ? creator() : nullptr;
}
