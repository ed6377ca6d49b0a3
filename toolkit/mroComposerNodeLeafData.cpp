/*
 * Ties a data node to the data factory: abstractDataType() names the family whose types can be
 * picked, and data() creates the picked one.
 */
#include "mroComposerNodeLeafData.h"

#include "mroAbstractData.h"
#include "mroAbstractDataFactory.h"

mroComposerNodeLeafData::mroComposerNodeLeafData() = default;

mroComposerNodeLeafData::~mroComposerNodeLeafData() = default;

bool mroComposerNodeLeafData::isAbstractData() const
{
    return false;
}

QString mroComposerNodeLeafData::abstractDataType() const
{
    return QString();
}

QStringList mroComposerNodeLeafData::implementations() const
{
    return mroAbstractDataFactory::instance()->types(abstractDataType());
}

mroAbstractData* mroComposerNodeLeafData::data()
{
    // The flag is cleared before creation, so it is lowered even when create() returns null.
    acknowledgeChange();
    return mroAbstractDataFactory::instance()->create(currentImplementation());
}
