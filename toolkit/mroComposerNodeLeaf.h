#pragma once

#include "mroComposerNode.h"

#include <QStringList>

// A leaf node that works with one implementation, picked by the composer user
// among those of an abstract type. Picking another implementation marks a
// change, which lasts until the node takes an instance of the new one.
class mroComposerNodeLeaf : public mroComposerNode
{
public:
    mroComposerNodeLeaf();
    ~mroComposerNodeLeaf() override;

    // The implementations the user may pick, sorted by name.
    virtual QStringList implementations() const = 0;

    QString currentImplementation() const;
    void setCurrentImplementation(const QString& implementation);
    // Picks the first implementation when none is picked yet.
    void enableDefaultImplementation();
    bool implementationHasChanged() const;

protected:
    // Called when the node takes an instance of the current implementation.
    void acknowledgeChange();

private:
    QString m_current;
    bool m_changed = false;
};
