#pragma once

#include "mroTypeRegistry.h"

#include <QString>
#include <QStringList>

class mroAbstractProcess;

// The one process factory: plug-ins register a creator per process type,
// programs create processes by type name.
class mroAbstractProcessFactory
{
public:
    using Creator = mroAbstractProcess* (*)();

    static mroAbstractProcessFactory* instance();

    // False for an empty type name, a missing creator or a type already registered.
    bool registerProcessType(const QString& type, Creator creator, const QString& family);
    bool unregisterProcessType(const QString& type);
    // A new process of the type, or null when no loaded plug-in provides it.
    mroAbstractProcess* create(const QString& type) const;

    // The registered types, sorted; with a family name, that family's only.
    QStringList types() const;
    QStringList types(const QString& family) const;
    QString family(const QString& type) const;

private:
    mroAbstractProcessFactory() = default;

    mroTypeRegistry<Creator> m_types;
};
