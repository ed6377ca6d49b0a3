#pragma once

#include "mroAbstractObject.h"

class QWidget;

class mroAbstractViewPrivate : public mroAbstractObjectPrivate
{
public:
    mroAbstractViewPrivate() = default;
    ~mroAbstractViewPrivate() override = default;
};

// Base of the displays: a view hands out the widget it draws into.
class mroAbstractView : public mroAbstractObject
{
    Q_OBJECT
public:
    explicit mroAbstractView(QObject* parent = nullptr);
    ~mroAbstractView() override;

    mroAbstractView* clone() const override;

    virtual QWidget* widget();
    // Makes the view's widget visible.
    virtual void show();

protected:
    mroAbstractView(mroAbstractViewPrivate* dd, QObject* parent);
};
