#pragma once

#include "CSynchronizer.h"
#include "mroAbstractProcess.h"

#include <QVariantMap>

#include <string>

// Private part of every process: the stamp of the frame being processed and
// the free parameters. Each family derives its own private part from it, and
// each plug-in derives its private part from its family's.
class vyrAbstractProcessPrivate : public mroAbstractProcessPrivate
{
public:
    vyrAbstractProcessPrivate() = default;
    vyrAbstractProcessPrivate(const vyrAbstractProcessPrivate&) = default;
    vyrAbstractProcessPrivate& operator=(const vyrAbstractProcessPrivate&) = default;
    ~vyrAbstractProcessPrivate() override = default;

    CSynchronizer synchronizer;
    QVariantMap specificParameters;
    std::string configurationError;
    std::string outputError;
};

// Base of the process families. A family adds its own virtual operations after
// setSpecificParameters, in a fixed order that the plug-ins rely on.
class vyrAbstractProcess : public mroAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcess();
    // Copies the toolkit's part, the stamp and the parameters; the copy takes
    // the source's Qt parent.
    vyrAbstractProcess(const vyrAbstractProcess& other);
    ~vyrAbstractProcess() override;

    void setSynchronizer(const CSynchronizer& synchronizer);
    const CSynchronizer& getSynchronizer() const;

    const QVariantMap& getSpecificParameters() const;
    // Replaces the whole parameter map and returns true.
    virtual bool setSpecificParameters(const QVariantMap& parameters);

    // Why the process refused its configuration (a parameter file, the
    // models it names, its initialisation), naming the file; empty while the
    // configuration is accepted. The family operations that configure a
    // process return nothing: a program reads this after each of them and
    // does not start while it is set.
    const std::string& configurationError() const;

    // Why the file the process writes (a log) did not take the last frame
    // or its end, naming the file and the system's reason; empty while
    // everything reached it. A program reads this after each frame and at
    // the end, reports it and ends with a failure status.
    const std::string& outputError() const;

protected:
    // For the implementations: records the refusal, or clears it with "".
    void setConfigurationError(const std::string& error);
    // For the implementations: records the lost output, or clears it with "".
    void setOutputError(const std::string& error);

    // For derived classes: hands over their own, more derived private part.
    explicit vyrAbstractProcess(vyrAbstractProcessPrivate* dd, QObject* parent = nullptr)
        : mroAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessPrivate* d_func() { return static_cast<vyrAbstractProcessPrivate*>(d_ptr); }
    const vyrAbstractProcessPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessPrivate*>(d_ptr);
    }
};
