#pragma once

#include "mroComposerNode.h"

class mroAbstractView;

// A leaf node that shows its inputs in a view. The node owns the view it
// created and deletes it when it goes.
class mroComposerNodeLeafView : public mroComposerNode
{
public:
    mroComposerNodeLeafView();
    ~mroComposerNodeLeafView() override;

    virtual bool isAbstractView() const;
    virtual QString abstractViewType() const;

    // The node's view; null until one was created.
    mroAbstractView* view() const;
    // Creates a view of a type registered with the view factory and attaches
    // it to the node in place of the previous one; null (and no view) when
    // the type is unknown.
    mroAbstractView* createView(const QString& type);

private:
    mroAbstractView* m_view = nullptr;
};
