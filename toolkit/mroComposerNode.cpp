/*
 * Stores a node's input and output port pointers in the order they are appended, and gives port
 * labels an empty default.
 */
#include "mroComposerNode.h"

mroComposerNode::mroComposerNode() = default;

// The lists hold bare pointers, so destroying them deletes no port.
mroComposerNode::~mroComposerNode() = default;

QString mroComposerNode::inputLabelHint(int) const
{
    return QString();
}

QString mroComposerNode::outputLabelHint(int) const
{
    return QString();
}

QList<mroComposerTransmitter*> mroComposerNode::receivers() const
{
    return m_receivers;
}

QList<mroComposerTransmitter*> mroComposerNode::emitters() const
{
    return m_emitters;
}

void mroComposerNode::appendReceiver(mroComposerTransmitter* receiver)
{
    // Append order fixes the index: the first receiver is 0, the next 1.
    m_receivers.append(receiver);
}

void mroComposerNode::appendEmitter(mroComposerTransmitter* emitter)
{
    m_emitters.append(emitter);
}
