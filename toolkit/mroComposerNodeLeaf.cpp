/*
 * Keeps the picked implementation name and a flag: a different name raises the flag and
 * acknowledgeChange() lowers it.
 */
#include "mroComposerNodeLeaf.h"

mroComposerNodeLeaf::mroComposerNodeLeaf() = default;

mroComposerNodeLeaf::~mroComposerNodeLeaf() = default;

QString mroComposerNodeLeaf::currentImplementation() const
{
    return m_current;
}

void mroComposerNodeLeaf::setCurrentImplementation(const QString& implementation)
{
    // Picking the same name again raises no flag, but going from A to B and back to A does.
    if (implementation == m_current)
        return;
    m_current = implementation;
    m_changed = true;
}

void mroComposerNodeLeaf::enableDefaultImplementation()
{
    if (!m_current.isEmpty())
        return;
    const QStringList available = implementations();
    // Going through the setter makes a default pick count as a change; an empty list leaves
    // nothing picked.
    if (!available.isEmpty())
        setCurrentImplementation(available.front());
}

bool mroComposerNodeLeaf::implementationHasChanged() const
{
    return m_changed;
}

void mroComposerNodeLeaf::acknowledgeChange()
{
    m_changed = false;
}
