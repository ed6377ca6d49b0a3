#pragma once

#include "mroComposerNodeLeaf.h"

class mroAbstractData;

// A leaf node that stands for a data object; with an abstract data type the
// user picks one of the data factory's types of that family.
class mroComposerNodeLeafData : public mroComposerNodeLeaf
{
public:
    mroComposerNodeLeafData();
    ~mroComposerNodeLeafData() override;

    virtual bool isAbstractData() const;
    virtual QString abstractDataType() const;

    QStringList implementations() const override;
    // A new instance of the current implementation, which the caller owns;
    // null when none is picked or the data factory does not know it. Ends
    // the change mark.
    mroAbstractData* data();
};
