#pragma once

#include <QHash>
#include <QString>

class mroAbstractView;

// The one view factory: view types registered by name, created by name.
class mroAbstractViewFactory
{
public:
    using Creator = mroAbstractView* (*)();

    static mroAbstractViewFactory* instance();

    bool registerViewType(const QString& type, Creator creator);
    mroAbstractView* create(const QString& type) const;

private:
    mroAbstractViewFactory() = default;
    QHash<QString, Creator> m_types;
};
