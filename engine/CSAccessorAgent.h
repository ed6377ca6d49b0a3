/*
 * Declares a value that holds two names as plain text; it does not look up the agent or the
 * attribute itself.
 */
#ifndef CSACCESSORAGENT_H
#define CSACCESSORAGENT_H

#include "CSBasicType.h"

#include <ostream>
#include <string>

// Names one attribute of an agent or role (written agent->attribute), type
// keyword "ACCESSORAGENT".
class CSAccessorAgent : public CSBasicType
{
public:
    CSAccessorAgent();
    CSAccessorAgent(std::string agent, std::string attribute);
    CSAccessorAgent(CSAccessorAgent const& other);
    // Both names stay empty, since only the base part of other is copied.
    explicit CSAccessorAgent(CSBasicType const& other);
    CSAccessorAgent& operator=(CSAccessorAgent const& other) = default;

    // Two accessors are equal when both texts match exactly, case included.
    bool operator==(CSAccessorAgent const& other) const;
    bool operator!=(CSAccessorAgent const& other) const;

    std::string m_agent;
    std::string m_attribute;
};

std::ostream& operator<<(std::ostream& os, CSAccessorAgent const& value);

#endif
