/*
 * Supplies the fallback behaviour of the message-sender family: both operations issue the default
 * notice and return false, so a plug-in has to override them to send anything. Copying and
 * assignment carry over no sender settings.
 */
#include "vyrAbstractProcessMessageSender.h"

#include "vyrLog.h"

vyrAbstractProcessMessageSender::vyrAbstractProcessMessageSender()
    : vyrAbstractProcess(new vyrAbstractProcessMessageSenderPrivate, nullptr)
{
}

// The copy is handed the source's parent as well.
vyrAbstractProcessMessageSender::vyrAbstractProcessMessageSender(const vyrAbstractProcessMessageSender& other)
    : vyrAbstractProcess(new vyrAbstractProcessMessageSenderPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessMessageSender::~vyrAbstractProcessMessageSender() = default;

QString vyrAbstractProcessMessageSender::identifier() const
{
    return QStringLiteral("vyrAbstractProcessMessageSender");
}

vyrAbstractProcessMessageSender* vyrAbstractProcessMessageSender::clone() const
{
    return new vyrAbstractProcessMessageSender(*this);
}

void vyrAbstractProcessMessageSender::copy(const mroAbstractObject& other)
{
    mroAbstractProcess::copy(other);
    // Checked after the base copy has run, so a type mismatch warns but does not stop the copying.
    if (other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
    }
}

vyrAbstractProcessMessageSender& vyrAbstractProcessMessageSender::operator=(
    const vyrAbstractProcessMessageSender& other)
{
    // copy() is virtual, so a derived override runs here too.
    copy(other);
    return *this;
}

bool vyrAbstractProcessMessageSender::setParameterFile(std::string)
{
    VYR_DEFAULT_NOTICE();
    return false;
}

bool vyrAbstractProcessMessageSender::sendMsg(std::string)
{
    VYR_DEFAULT_NOTICE();
    return false;
}
