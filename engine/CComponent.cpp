/*
 * Starts both bracket values at 1.0 and prints the component as one indented line, its arguments
 * separated by blanks and the brackets last.
 */
#include "CComponent.h"

#include <iostream>

CComponent::CComponent() : m_firstBracketValue(1.0), m_secondBracketValue(1.0) {}

CComponent::~CComponent() = default;

void CComponent::print()
{
    std::cout << "\t\t" << m_code << " " << m_kind << " " << m_modelName << " ";
    for (std::string const& argument : m_arguments)
        std::cout << argument << " ";
    std::cout << "[" << m_firstBracketValue << "," << m_secondBracketValue << "]" << std::endl;
}
