#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class mroComposerTransmitter;

// A node of the visual composer: a type key, a title, input ports
// (receivers) and output ports (emitters), and run(), which the composer calls
// on its own thread once the inputs are available. The ports belong to the
// node that appends them; the node only lists them here, in index order.
class mroComposerNode
{
public:
    mroComposerNode();
    virtual ~mroComposerNode();
    mroComposerNode(const mroComposerNode&) = delete;
    mroComposerNode& operator=(const mroComposerNode&) = delete;

    virtual QString type() const = 0;
    virtual QString titleHint() const = 0;
    // The label of a port; the default hint is empty.
    virtual QString inputLabelHint(int index) const;
    virtual QString outputLabelHint(int index) const;
    virtual void run() = 0;

    QList<mroComposerTransmitter*> receivers() const;
    QList<mroComposerTransmitter*> emitters() const;

protected:
    void appendReceiver(mroComposerTransmitter* receiver);
    void appendEmitter(mroComposerTransmitter* emitter);

private:
    QList<mroComposerTransmitter*> m_receivers;
    QList<mroComposerTransmitter*> m_emitters;
};

Q_DECLARE_METATYPE(mroComposerNode*)
