#pragma once

#include "mroComposerTransmitter.h"
#include "mroComposerTransmitterEmitter.h"

// Input port for values of type T: fed by linked emitters of T or by a value
// set directly (a constant the composer user typed in).
template <typename T>
class mroComposerTransmitterReceiver : public mroComposerTransmitter
{
public:
    Direction direction() const override { return Direction::Receiver; }

    // True when an emitter is linked or a value was set.
    bool isConnected() const { return !links().isEmpty() || m_hasValue; }

    void setData(const T& value)
    {
        m_value = value;
        m_hasValue = true;
    }
    void clearData() override
    {
        m_value = T();
        m_hasValue = false;
    }

    // The value of the first linked emitter that publishes one, else the
    // value set, else an empty value.
    T& data()
    {
        for (mroComposerTransmitter* link : links())
            if (T* published = static_cast<mroComposerTransmitterEmitter<T>*>(link)->data())
                return *published;
        if (!m_hasValue)
            m_value = T();
        return m_value;
    }

protected:
    bool accepts(const mroComposerTransmitter* emitter) const override
    {
        return dynamic_cast<const mroComposerTransmitterEmitter<T>*>(emitter) != nullptr;
    }

private:
    T m_value = T();
    bool m_hasValue = false;
};
