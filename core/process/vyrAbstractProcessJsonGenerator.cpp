/*
 * Provides the JSON generator family's identity, copying and placeholder operations. The setters
 * leave the private fields at their initial values, and generateJsonString returns an empty string
 * without reading them.
 */
#include "vyrAbstractProcessJsonGenerator.h"

#include "vyrLog.h"

vyrAbstractProcessJsonGenerator::vyrAbstractProcessJsonGenerator()
    : vyrAbstractProcess(new vyrAbstractProcessJsonGeneratorPrivate, nullptr)
{
}

// Copies the base part only: a source whose frameNumber is 12 yields a copy with 0, a zero
// timestamp and empty lists. The same holds for clone, which uses this constructor.
vyrAbstractProcessJsonGenerator::vyrAbstractProcessJsonGenerator(const vyrAbstractProcessJsonGenerator& other)
    : vyrAbstractProcess(new vyrAbstractProcessJsonGeneratorPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessJsonGenerator::~vyrAbstractProcessJsonGenerator() = default;

QString vyrAbstractProcessJsonGenerator::identifier() const
{
    return QStringLiteral("vyrAbstractProcessJsonGenerator");
}

vyrAbstractProcessJsonGenerator* vyrAbstractProcessJsonGenerator::clone() const
{
    return new vyrAbstractProcessJsonGenerator(*this);
}

void vyrAbstractProcessJsonGenerator::copy(const mroAbstractObject& other)
{
    mroAbstractProcess::copy(other);
    // Compared after copying, so a mismatch is only reported.
    if (other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
    }
}

vyrAbstractProcessJsonGenerator& vyrAbstractProcessJsonGenerator::operator=(
    const vyrAbstractProcessJsonGenerator& other)
{
    copy(other);
    return *this;
}

void vyrAbstractProcessJsonGenerator::setActors(std::list<QSharedPointer<const vyrDataActor> >)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessJsonGenerator::setEvents(std::list<QSharedPointer<vyrDataEvent> >)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessJsonGenerator::setFrameNumber(int)
{
    VYR_DEFAULT_NOTICE();
}

void vyrAbstractProcessJsonGenerator::setTimestamp(qint64)
{
    VYR_DEFAULT_NOTICE();
}

std::string vyrAbstractProcessJsonGenerator::generateJsonString()
{
    VYR_DEFAULT_NOTICE();
    // An empty string is not a valid JSON document, so callers should test for it before parsing.
    return std::string();
}
