#include "mroAbstractProcessFactory.h"

#include <algorithm>

mroAbstractProcessFactory* mroAbstractProcessFactory::instance()
{
    static mroAbstractProcessFactory factory;
    return &factory;
}

bool mroAbstractProcessFactory::registerProcessType(const QString& type, Creator creator,
                                                    const QString& family)
{
    if (type.isEmpty() || !creator || m_types.contains(type))
        return false;
    m_types.insert(type, Entry{creator, family});
    return true;
}

bool mroAbstractProcessFactory::unregisterProcessType(const QString& type)
{
    return m_types.remove(type) > 0;
}

mroAbstractProcess* mroAbstractProcessFactory::create(const QString& type) const
{
    auto it = m_types.constFind(type);
    return it == m_types.constEnd() ? nullptr : it->creator();
}

QStringList mroAbstractProcessFactory::types() const
{
    QStringList list = m_types.keys();
    std::sort(list.begin(), list.end());
    return list;
}

QString mroAbstractProcessFactory::family(const QString& type) const
{
    return m_types.value(type).family;
}
