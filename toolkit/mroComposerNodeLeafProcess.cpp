/*
 * Leaf node for processes: the node itself is concrete with no family, and a subclass that
 * overrides both virtuals turns it into a choice among the factory's types of that family.
 */
#include "mroComposerNodeLeafProcess.h"

#include "mroAbstractProcess.h"
#include "mroAbstractProcessFactory.h"

mroComposerNodeLeafProcess::mroComposerNodeLeafProcess() = default;

mroComposerNodeLeafProcess::~mroComposerNodeLeafProcess() = default;

bool mroComposerNodeLeafProcess::isAbstractProcess() const
{
    return false;
}

QString mroComposerNodeLeafProcess::abstractProcessType() const
{
    return QString();
}

QStringList mroComposerNodeLeafProcess::implementations() const
{
    return mroAbstractProcessFactory::instance()->types(abstractProcessType());
}

mroAbstractProcess* mroComposerNodeLeafProcess::process()
{
    // Done before the pick is looked at, so the change mark ends even when null is returned.
    acknowledgeChange();
    const QString type = currentImplementation();
    return type.isEmpty() ? nullptr : mroAbstractProcessFactory::instance()->create(type);
}
