/*
 * Leaf node that owns at most one view, made on request by the view factory.
 */
#include "mroComposerNodeLeafView.h"

#include "mroAbstractView.h"
#include "mroAbstractViewFactory.h"

mroComposerNodeLeafView::mroComposerNodeLeafView() = default;

mroComposerNodeLeafView::~mroComposerNodeLeafView()
{
    delete m_view;
}

bool mroComposerNodeLeafView::isAbstractView() const
{
    return false;
}

QString mroComposerNodeLeafView::abstractViewType() const
{
    return QString();
}

mroAbstractView* mroComposerNodeLeafView::view() const
{
    return m_view;
}

mroAbstractView* mroComposerNodeLeafView::createView(const QString& type)
{
    // The old view goes before the factory is asked, so pointers from earlier view() calls end
    // here even when the new type is unknown.
    delete m_view;
    m_view = mroAbstractViewFactory::instance()->create(type);
    return m_view;
}
