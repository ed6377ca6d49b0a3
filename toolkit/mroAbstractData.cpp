/*
 * Supplies default file access for data types: the single-file calls refuse, and the list calls
 * loop over whichever single-file override the object has.
 */
#include "mroAbstractData.h"

mroAbstractData::mroAbstractData(QObject* parent)
    : mroAbstractObject(new mroAbstractDataPrivate, parent)
{
}

mroAbstractData::mroAbstractData(mroAbstractDataPrivate* dd, QObject* parent)
    : mroAbstractObject(dd, parent)
{
}

mroAbstractData::~mroAbstractData() = default;

bool mroAbstractData::read(const QString&)
{
    return false;
}

bool mroAbstractData::read(const QStringList& files)
{
    // Stops at the first failure: if the second of three files fails, the first stays read and the
    // third is not tried.
    for (const QString& f : files)
        if (!read(f))
            return false;
    // An empty list skips the loop and counts as failure.
    return !files.isEmpty();
}

bool mroAbstractData::write(const QString&)
{
    return false;
}

bool mroAbstractData::write(const QStringList& files)
{
    for (const QString& f : files)
        if (!write(f))
            return false;
    return !files.isEmpty();
}
