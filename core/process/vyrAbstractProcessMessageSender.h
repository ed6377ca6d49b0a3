#pragma once

#include "vyrAbstractProcess.h"

#include <string>

// The message-sender family keeps no fields of its own.
class vyrAbstractProcessMessageSenderPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessMessageSenderPrivate() = default;
    explicit vyrAbstractProcessMessageSenderPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessMessageSenderPrivate() override = default;
};

// Text messages to a receiver configured by a parameter file.
class vyrAbstractProcessMessageSender : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessMessageSender();
    vyrAbstractProcessMessageSender(const vyrAbstractProcessMessageSender& other);
    ~vyrAbstractProcessMessageSender() override;

    // "vyrAbstractProcessMessageSender".
    QString identifier() const override;
    // A new family instance made by the copy constructor, without any
    // settings of an implementing plug-in.
    vyrAbstractProcessMessageSender* clone() const override;
    // The toolkit's copy; warns when the other object is of another type.
    void copy(const mroAbstractObject& other) override;
    vyrAbstractProcessMessageSender& operator=(const vyrAbstractProcessMessageSender& other);

    // True when the file could be opened.
    virtual bool setParameterFile(std::string path);
    // True when the message was delivered.
    virtual bool sendMsg(std::string text);

protected:
    explicit vyrAbstractProcessMessageSender(vyrAbstractProcessMessageSenderPrivate* dd,
                                             QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
