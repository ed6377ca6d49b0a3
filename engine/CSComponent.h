#ifndef CSCOMPONENT_H
#define CSCOMPONENT_H

#include "CSAgent.h"

// Agent of type "Component", standing for a recognised sub-scenario.
class CSComponent : public CSAgent
{
public:
    CSComponent();
    ~CSComponent() override;
};

#endif
