/*
 * Keeps the state common to the process families in the private object, which the constructors
 * create and hand to the toolkit base, and which the accessors reach through d_func().
 */
#include "vyrAbstractProcess.h"

#include "vyrLog.h"

vyrAbstractProcess::vyrAbstractProcess()
    : mroAbstractProcess(new vyrAbstractProcessPrivate, nullptr)
{
}

// The private part is copied whole, so a recorded configuration or output error goes along with
// the copy.
vyrAbstractProcess::vyrAbstractProcess(const vyrAbstractProcess& other)
    : mroAbstractProcess(new vyrAbstractProcessPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcess::~vyrAbstractProcess() = default;

void vyrAbstractProcess::setSynchronizer(const CSynchronizer& synchronizer)
{
    d_func()->synchronizer = synchronizer;
}

const CSynchronizer& vyrAbstractProcess::getSynchronizer() const
{
    return d_func()->synchronizer;
}

const QVariantMap& vyrAbstractProcess::getSpecificParameters() const
{
    return d_func()->specificParameters;
}

// Accepts any map unchecked. An override must store the map through this one, or
// getSpecificParameters() keeps returning the old map.
bool vyrAbstractProcess::setSpecificParameters(const QVariantMap& parameters)
{
    VYR_DEFAULT_NOTICE();
    d_func()->specificParameters = parameters;
    return true;
}

const std::string& vyrAbstractProcess::configurationError() const
{
    return d_func()->configurationError;
}

void vyrAbstractProcess::setConfigurationError(const std::string& error)
{
    d_func()->configurationError = error;
}

const std::string& vyrAbstractProcess::outputError() const
{
    return d_func()->outputError;
}

void vyrAbstractProcess::setOutputError(const std::string& error)
{
    d_func()->outputError = error;
}
