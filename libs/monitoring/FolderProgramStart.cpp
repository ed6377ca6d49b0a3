/*
 * Reads the command line before anything else and builds the ProgramStart only from a line that
 * holds.
 */
#include "monitoring/FolderProgramStart.h"

FolderProgramStart::FolderProgramStart() = default;

FolderProgramStart::~FolderProgramStart() = default;

bool FolderProgramStart::start(int& argc, char** argv, const MonitoringProfile& profile,
                               ConfigurationLine configuration)
{
    if (!parseFolderReplayLine(argc, argv, line))
        return false;
    m_program = std::make_unique<ProgramStart>(argc, argv, profile, line.configDir, configuration);
    return true;
}

MonitoringSettings& FolderProgramStart::settings()
{
    // Dereferences m_program, which stays null until start() has returned true.
    return m_program->settings;
}
