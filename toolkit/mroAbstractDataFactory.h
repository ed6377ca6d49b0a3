#pragma once

#include "mroTypeRegistry.h"

#include <QString>
#include <QStringList>

class mroAbstractData;

// The one data factory: data types registered by name with the name of the
// abstract data type they implement, created by name.
class mroAbstractDataFactory
{
public:
    using Creator = mroAbstractData* (*)();

    static mroAbstractDataFactory* instance();

    // False for an empty type name, a missing creator or a type already registered.
    bool registerDataType(const QString& type, Creator creator, const QString& family);
    bool unregisterDataType(const QString& type);
    // A new data object of the type, or null for an unknown type.
    mroAbstractData* create(const QString& type) const;

    // The registered types of one abstract data type, sorted.
    QStringList types(const QString& family) const;

private:
    mroAbstractDataFactory() = default;

    mroTypeRegistry<Creator> m_types;
};
