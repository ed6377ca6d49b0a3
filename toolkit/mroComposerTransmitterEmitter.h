#pragma once

#include "mroComposerTransmitter.h"

#include <QVariant>

// Output port for values of type T: it publishes the address of a value that
// lives in its node (or in what the node works with), never a copy. Until an
// address is given, and after clearData(), it publishes nothing.
template <typename T>
class mroComposerTransmitterEmitter : public mroComposerTransmitter
{
public:
    Direction direction() const override { return Direction::Emitter; }

    void setData(T* data) { m_data = data; }
    void clearData() override { m_data = nullptr; }
    T* data() const { return m_data; }
    // The published address as a variant of the pointer type (T* must be a
    // declared meta-type).
    QVariant variant() const { return QVariant::fromValue(m_data); }

private:
    T* m_data = nullptr;
};
