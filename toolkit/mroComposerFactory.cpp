/*
 * Provides an empty catalogue and a create() that returns null, so a factory that overrides
 * nothing offers no nodes.
 */
#include "mroComposerFactory.h"

mroComposerFactory::mroComposerFactory() = default;

mroComposerFactory::~mroComposerFactory() = default;

QStringList mroComposerFactory::nodes() const
{
    return QStringList();
}

QHash<QString, QString> mroComposerFactory::descriptions() const
{
    return QHash<QString, QString>();
}

QHash<QString, QStringList> mroComposerFactory::tags() const
{
    return QHash<QString, QStringList>();
}

QHash<QString, QString> mroComposerFactory::types() const
{
    // An override must use the titles from nodes() as keys and values that create() accepts.
    return QHash<QString, QString>();
}

mroComposerNode* mroComposerFactory::create(const QString&)
{
    return nullptr;
}
