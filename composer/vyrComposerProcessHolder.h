#pragma once

#include "mroAbstractProcess.h"
#include "mroComposerNodeLeafProcess.h"
#include "mroComposerTransmitter.h"
#include "vyrLog.h"

#include <QString>

// The process instance a composer process node works with. The node owns it:
// it is replaced only when the user picks another implementation, and every
// instance is deleted exactly once (on replacement or with the holder).
template <typename Family>
class vyrComposerProcessHolder
{
public:
    vyrComposerProcessHolder() = default;
    ~vyrComposerProcessHolder() { delete m_process; }
    vyrComposerProcessHolder(const vyrComposerProcessHolder&) = delete;
    vyrComposerProcessHolder& operator=(const vyrComposerProcessHolder&) = delete;

    // Called at the start of a run. After an implementation change, the
    // node's outputs, which may point into the instance held so far, are
    // cleared before that instance is deleted, and the toolkit's instance of
    // the new implementation is taken (one of another family counts as none).
    // Without an instance, logs `message` followed by the implementation name
    // in double quotes (level 17) and returns null.
    Family* refresh(mroComposerNodeLeafProcess& node, const char* message)
    {
        if (node.implementationHasChanged()) {
            for (mroComposerTransmitter* output : node.emitters())
                output->clearData();
            delete m_process;
            m_process = nullptr;
            mroAbstractProcess* picked = node.process();
            m_process = dynamic_cast<Family*>(picked);
            if (!m_process)
                delete picked;
        }
        if (!m_process) {
            VYR_LOG(17) << message << QStringLiteral("\"%1\"").arg(node.currentImplementation());
        }
        return m_process;
    }

    Family* get() const { return m_process; }

private:
    Family* m_process = nullptr;
};
