/*
 * Wraps image data in shared objects and checks at start-up that the needed processes exist.
 */
#include "monitoring/ProcessCreation.h"

#include "mroPluginManager.h"
#include "vyrDataImage.h"
#include "vyrLog.h"

QSharedPointer<vyrDataImage> sharedImage(vyrAbstractData* data)
{
    // The cast gives null for null or another type; the caller then gets an empty image, not a
    // null pointer.
    auto* image = qobject_cast<vyrDataImage*>(data);
    QSharedPointer<vyrDataImage> shared(new vyrDataImage);
    if (image)
        shared->setImage(image->getImage());
    return shared;
}

bool reportMissingProcesses(std::initializer_list<RequiredProcess> processes)
{
    // The explicit vector selects the other overload; passing the list itself would call this
    // function again.
    return reportMissingProcesses(std::vector<RequiredProcess>(processes));
}

bool reportMissingProcesses(const std::vector<RequiredProcess>& processes)
{
    bool missing = false;
    for (const RequiredProcess& required : processes) {
        // The loop goes on after a missing process, so one start names them all.
        if (required.process)
            continue;
        missing = true;
        VYR_LOG(16) << required.label << required.process;
    }
    if (!missing)
        return false;
    VYR_LOG(17) << "One of the plugin could not be loaded.";
    mroPluginManager::instance()->uninitialize();
    return true;
}
