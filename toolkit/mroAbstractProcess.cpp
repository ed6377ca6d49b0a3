/*
 * Keeps a process's generic parameters in its private part and gives the operations defaults that
 * do no work: update() returns -1, file calls return false and clone() returns null. A process
 * family overrides what it supports, while the parameter table works as it stands.
 */
#include "mroAbstractProcess.h"

namespace {
mroAbstractProcessPrivate* processPrivate(mroAbstractObjectPrivate* d)
{
    // The cast is unchecked; it relies on both constructors installing a mroAbstractProcessPrivate
    // or a type derived from it.
    return static_cast<mroAbstractProcessPrivate*>(d);
}
}

mroAbstractProcess::mroAbstractProcess(QObject* parent)
    : mroAbstractObject(new mroAbstractProcessPrivate, parent)
{
}

mroAbstractProcess::mroAbstractProcess(mroAbstractProcessPrivate* dd, QObject* parent)
    : mroAbstractObject(dd, parent)
{
}

mroAbstractProcess::~mroAbstractProcess() = default;

mroAbstractProcess* mroAbstractProcess::clone() const
{
    return nullptr;
}

void mroAbstractProcess::copy(const mroAbstractObject& other)
{
    mroAbstractObject::copy(other);
    // Parameters are copied just when the source is a process too. The whole map is replaced, so
    // keys set only on this object are lost.
    if (auto* p = qobject_cast<const mroAbstractProcess*>(&other))
        processPrivate(d_ptr)->parameters = processPrivate(p->d_ptr)->parameters;
}

int mroAbstractProcess::update()
{
    return -1;
}

void mroAbstractProcess::onCanceled()
{
}

bool mroAbstractProcess::read(const QString&)
{
    return false;
}

bool mroAbstractProcess::read(const QStringList&)
{
    // Does not fall back on the single-file form, unlike the data base class, so a family
    // supporting both must override both.
    return false;
}

bool mroAbstractProcess::write(const QString&)
{
    return false;
}

bool mroAbstractProcess::write(const QStringList&)
{
    return false;
}

void mroAbstractProcess::setParameter(const QString& key, const QVariant& value)
{
    processPrivate(d_ptr)->parameters.insert(key, value);
}

QVariant mroAbstractProcess::parameter(const QString& key) const
{
    // An unknown key gives an invalid QVariant and adds no entry.
    return processPrivate(d_ptr)->parameters.value(key);
}
