#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>

// The table behind the toolkit's factories: a creator per type name, with the
// name of the abstract type (family) that the type implements.
template <typename Creator>
class mroTypeRegistry
{
public:
    // False for an empty type name, a missing creator or a type already registered.
    bool add(const QString& type, Creator creator, const QString& family)
    {
        if (type.isEmpty() || !creator || m_types.contains(type))
            return false;
        m_types.insert(type, Entry{creator, family});
        return true;
    }
    bool remove(const QString& type) { return m_types.remove(type) > 0; }
    // Null for an unknown type.
    Creator creator(const QString& type) const { return m_types.value(type).creator; }
    // Every type, sorted by name.
    QStringList types() const
    {
        QStringList list = m_types.keys();
        std::sort(list.begin(), list.end());
        return list;
    }
    // The types of one family, sorted by name.
    QStringList types(const QString& family) const
    {
        QStringList list;
        for (auto it = m_types.constBegin(); it != m_types.constEnd(); ++it)
            if (it->family == family)
                list << it.key();
        std::sort(list.begin(), list.end());
        return list;
    }
    QString family(const QString& type) const { return m_types.value(type).family; }

private:
    struct Entry
    {
        Creator creator = nullptr;
        QString family;
    };
    QHash<QString, Entry> m_types;
};
