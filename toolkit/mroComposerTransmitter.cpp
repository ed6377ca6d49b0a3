/*
 * Keeps the links between ports as two matching lists: each end holds the other, and linking,
 * unlinking and destruction update both sides together.
 */
#include "mroComposerTransmitter.h"

mroComposerTransmitter::~mroComposerTransmitter()
{
    // Only the other ends' lists change here, so walking the own list stays valid.
    for (mroComposerTransmitter* other : qAsConst(m_links))
        other->m_links.removeAll(this);
}

QList<mroComposerTransmitter*> mroComposerTransmitter::links() const
{
    return m_links;
}

bool mroComposerTransmitter::accepts(const mroComposerTransmitter*) const
{
    return false;
}

bool mroComposerTransmitter::link(mroComposerTransmitter* emitter, mroComposerTransmitter* receiver)
{
    // The null tests come first because the later ones dereference. The receiver decides on the
    // value type, and the base class refuses.
    if (!emitter || !receiver || emitter->direction() != Direction::Emitter
        || receiver->direction() != Direction::Receiver || !receiver->accepts(emitter)
        || emitter->m_links.contains(receiver))
        return false;
    emitter->m_links.append(receiver);
    receiver->m_links.append(emitter);
    return true;
}

bool mroComposerTransmitter::unlink(mroComposerTransmitter* emitter, mroComposerTransmitter* receiver)
{
    if (!emitter || !receiver || !emitter->m_links.contains(receiver))
        return false;
    emitter->m_links.removeAll(receiver);
    receiver->m_links.removeAll(emitter);
    return true;
}
