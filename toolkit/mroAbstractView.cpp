/*
 * Supplies a view base without a widget or cloning; a display overrides widget() to give show()
 * something to act on.
 */
#include "mroAbstractView.h"

#include <QWidget>

mroAbstractView::mroAbstractView(QObject* parent)
    : mroAbstractObject(new mroAbstractViewPrivate, parent)
{
}

mroAbstractView::mroAbstractView(mroAbstractViewPrivate* dd, QObject* parent)
    : mroAbstractObject(dd, parent)
{
}

mroAbstractView::~mroAbstractView() = default;

mroAbstractView* mroAbstractView::clone() const
{
    return nullptr;
}

QWidget* mroAbstractView::widget()
{
    return nullptr;
}

void mroAbstractView::show()
{
    // The call is virtual, so a subclass's widget is used; the null default makes this a no-op.
    if (QWidget* w = widget())
        w->show();
}
