#pragma once

#include "mroComposerNodeLeaf.h"

class mroAbstractProcess;

// A leaf node that runs a process; with an abstract process type the user
// picks one of the process factory's types of that family.
class mroComposerNodeLeafProcess : public mroComposerNodeLeaf
{
public:
    mroComposerNodeLeafProcess();
    ~mroComposerNodeLeafProcess() override;

    virtual bool isAbstractProcess() const;
    virtual QString abstractProcessType() const;

    QStringList implementations() const override;
    // A new instance of the current implementation, which the caller owns
    // (the toolkit keeps no reference to it); null when none is picked or no
    // loaded plug-in provides it. Ends the change mark.
    mroAbstractProcess* process();
};
