#pragma once

#include <string>

// Folder paths are joined to file names by plain concatenation throughout
// the system (a parameter file's model names, a recording's frame folders):
// a folder given on a command line without its trailing "/" gets it here.
inline std::string vyrFolderWithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}
