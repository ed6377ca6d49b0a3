#pragma once

#include "mroComposerFactory.h"

class vyrComposerFactoryPrivate;

// The node factory of the visual composer for this system: the toolkit
// factory's own nodes followed by the stream, acquisition, segmentation,
// blob-generation and display nodes. Constructing it registers the plain
// display with the toolkit's view factory under "vyrView".
class vyrComposerFactory : public mroComposerFactory
{
    Q_OBJECT
public:
    vyrComposerFactory();
    ~vyrComposerFactory() override;

public slots:
    // A new node for the type key; a key of none of the system's nodes is
    // handed to the toolkit factory. The caller owns the node.
    mroComposerNode* create(const QString& type) override;

public:
    QStringList nodes() const override;
    QHash<QString, QString> descriptions() const override;
    QHash<QString, QStringList> tags() const override;
    QHash<QString, QString> types() const override;

private:
    vyrComposerFactoryPrivate* d;
};
