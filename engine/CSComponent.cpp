/*
 * Marks a new agent as non-constant and of type "Component".
 */
#include "CSComponent.h"

CSComponent::CSComponent()
{
    m_constant = false;
    Type = "Component";
}

CSComponent::~CSComponent() = default;
