#pragma once

#include <QList>

// A port of a composer node. Emitters publish the address of a value, receivers
// read it; an emitter feeds any number of receivers and a receiver may listen
// to several emitters. Links are undone on both sides when either end goes.
class mroComposerTransmitter
{
public:
    enum class Direction { Emitter, Receiver };

    mroComposerTransmitter() = default;
    virtual ~mroComposerTransmitter();
    mroComposerTransmitter(const mroComposerTransmitter&) = delete;
    mroComposerTransmitter& operator=(const mroComposerTransmitter&) = delete;

    virtual Direction direction() const = 0;
    // Forgets the published (emitter) or set (receiver) value.
    virtual void clearData() = 0;

    // The transmitters at the other end of this one's links, in linking order.
    QList<mroComposerTransmitter*> links() const;

    // Links an emitter to a receiver of the same value type; false when the
    // directions or the value types do not match, or the link exists.
    static bool link(mroComposerTransmitter* emitter, mroComposerTransmitter* receiver);
    // False when there was no such link.
    static bool unlink(mroComposerTransmitter* emitter, mroComposerTransmitter* receiver);

protected:
    // Whether a receiver takes values from the emitter (same value type).
    virtual bool accepts(const mroComposerTransmitter* emitter) const;

private:
    QList<mroComposerTransmitter*> m_links;
};
