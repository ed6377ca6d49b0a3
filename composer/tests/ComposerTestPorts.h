#pragma once

// The ports of a composer node, seen with their value types.

#include "mroComposerNode.h"
#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"

namespace composerTest
{

// Input or output `index` of the node when it carries values of type T, else null.
template <typename T>
mroComposerTransmitterReceiver<T>* input(mroComposerNode& node, int index)
{
    return dynamic_cast<mroComposerTransmitterReceiver<T>*>(node.receivers().value(index));
}

template <typename T>
mroComposerTransmitterEmitter<T>* output(mroComposerNode& node, int index)
{
    return dynamic_cast<mroComposerTransmitterEmitter<T>*>(node.emitters().value(index));
}

} // namespace composerTest
