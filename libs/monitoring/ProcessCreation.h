#pragma once

#include "mroAbstractProcess.h"
#include "mroAbstractProcessFactory.h"

#include <QSharedPointer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <vector>

class vyrAbstractData;
class vyrDataImage;

// A new process of the given type name from the toolkit's process factory,
// seen through its family; null when no loaded plug-in provides the type or
// the process is not of that family.
template <typename Family>
std::unique_ptr<Family> createProcess(const char* type)
{
    std::unique_ptr<mroAbstractProcess> process(
        mroAbstractProcessFactory::instance()->create(QString::fromLatin1(type)));
    auto* family = qobject_cast<Family*>(process.get());
    if (family)
        process.release();
    return std::unique_ptr<Family>(family);
}

// A new image object sharing the pixels of an image of a data list (depth
// or colour of a recorded frame); an empty image for anything else.
QSharedPointer<vyrDataImage> sharedImage(vyrAbstractData* data);

// A process a program cannot run without, with the label its absence is
// logged under ("Acquisition: ", "Segmentation: ", ...).
struct RequiredProcess
{
    const char* label;
    const mroAbstractProcess* process;
};

// The start-up check of the monitoring programs. For each missing process,
// in the given order, logs at level 16 its label followed by the toolkit's
// rendering of the missing process; then logs "One of the plugin could not
// be loaded." at level 17 and uninitialises the plug-in manager. True when
// one was missing: the program then ends with status 1, before it writes
// anything.
bool reportMissingProcesses(std::initializer_list<RequiredProcess> processes);
bool reportMissingProcesses(const std::vector<RequiredProcess>& processes);
