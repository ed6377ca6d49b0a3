#ifndef CSOPERATORLOADER_H
#define CSOPERATORLOADER_H

#include "CSOperatorInterfaceAbstract.h"

#include <map>
#include <string>

// Loading of the scenario operators: the operator plug-ins of a directory,
// and the operator description file that gives each loaded operator its
// argument signatures and attribute accessors. The engine keeps the
// resulting table (keyword -> operator) and hands it to the constraints.
class CSOperatorLoader
{
public:
    using Operators = std::map<std::string, CSOperatorInterfaceAbstract*>;

    // Loads every operator plug-in of directory into operators, keyed by the
    // operator's keyword. Only shared-library files are considered (hidden
    // files and folders are not), in file-name order, so that a later file
    // whose operator has the keyword of an earlier one replaces it
    // reproducibly. An empty directory name loads nothing (it does not
    // mean the working directory). A file that is not an operator plug-in is skipped with a
    // line on the standard error stream; its code is never run. Operators
    // already in the table stay unless replaced. With debug, writes
    // "Operator loaded: " and the keyword on standard output for each
    // operator taken. The plug-ins stay loaded until the process ends.
    static void loadOperators(std::string const& directory, Operators& operators, bool debug);

    // Reads the operator description file at path and appends each
    // description's signature and accessor list to the loaded operator it
    // names; a described operator that is not loaded is reported on the
    // standard error stream. A file that cannot be opened adds nothing. The
    // accessors handed to the operators live until the process ends.
    // Finally copies operators into CConstraint::m_allOperators.
    static void readOperatorAgent(std::string const& path, Operators& operators);

    // One description (the text of an "operator" block, its lines joined):
    // its keyword, signature table and accessor list. Returns false when the
    // text has no "{" after the keyword. The accessors are new objects owned
    // by the caller.
    static bool parseDescription(std::string const& text, std::string& keyword,
                                 std::map<int, std::map<std::string, std::string>>& signature,
                                 std::vector<CSAccessorAgent*>& accessors);
};

#endif
