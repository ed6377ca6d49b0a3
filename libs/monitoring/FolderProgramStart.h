#pragma once

#include "monitoring/FolderReplay.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ProgramStart.h"

#include <memory>

// The start the frame-folder and XML programs share: their command line
// read (parseFolderReplayLine), then, when it holds, the program started
// (ProgramStart) with its profile and the line's configuration folder. The
// application lives as long as this value.
class FolderProgramStart
{
public:
    FolderProgramStart();
    ~FolderProgramStart();
    FolderProgramStart(const FolderProgramStart&) = delete;
    FolderProgramStart& operator=(const FolderProgramStart&) = delete;

    // False when the line does not hold: the usage text has been printed and
    // nothing is started; the program then ends with status 0.
    bool start(int& argc, char** argv, const MonitoringProfile& profile,
               ConfigurationLine configuration = ConfigurationLine::Ended);

    FolderReplayLine line;

    // The started program's settings (after a successful start only).
    MonitoringSettings& settings();

private:
    std::unique_ptr<ProgramStart> m_program;
};
