#pragma once

#include "mroComposerNode.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The node factory of the visual composer: a catalogue of nodes by title
// (description, search tags, type key) and the creation of a node by type key.
// The toolkit offers no nodes of its own; node libraries derive from it.
class mroComposerFactory : public QObject
{
    Q_OBJECT
public:
    mroComposerFactory();
    ~mroComposerFactory() override;

public slots:
    // A new node for the type key, owned by the caller; null for a key the
    // factory does not know.
    virtual mroComposerNode* create(const QString& type);

public:
    // Node titles, in catalogue order.
    virtual QStringList nodes() const;
    // Title -> HTML description, search tags, type key.
    virtual QHash<QString, QString> descriptions() const;
    virtual QHash<QString, QStringList> tags() const;
    virtual QHash<QString, QString> types() const;
};
