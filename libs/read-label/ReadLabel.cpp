/*
 * Reports a label mismatch on standard output and ends the program; a null label prints as empty
 * text.
 */
#include "ReadLabel.h"

#include <cstdlib>
#include <iostream>

namespace vyr {

void reportWrongLabel(const std::string& word, const char* label)
{
    std::cout << std::endl
              << "Error reading parameter: " << word << " : " << (label ? label : "") << std::endl
              << "str size: " << word.size();
    std::cout.flush();
    std::exit(1);
}

} // namespace vyr
