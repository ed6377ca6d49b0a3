#ifndef CSSCENARIOINSTANCE_H
#define CSSCENARIOINSTANCE_H

#include "CSAgent.h"
#include "CSScenario.h"
#include "CSTimeStamp.h"

#include <map>
#include <string>

// One candidate or recognised occurrence of a scenario model: the model, the
// agents bound to its roles (and, for composite models, its components), the
// frames' time stamps at which it started and was last recognised, the
// identifier the engine gave it and its confidence.
class CSScenarioInstance
{
public:
    CSScenarioInstance();
    CSScenarioInstance(CSScenarioInstance const& other);
    virtual ~CSScenarioInstance();

    // Tests the model's top-level constraints in order on the role bindings.
    // True when every one gives a true "BOOL" value; the confidence is then
    // the product of their confidences. At the first false (or non-boolean)
    // result: false, with confidence 1.0.
    bool recognisePrimitiveState();

    CSSharedPtr<CSScenario> m_model;
    std::map<std::string, CSSharedPtr<CSAgent>> m_roles;
    CSSharedPtr<CSTimeStamp> m_start;
    CSSharedPtr<CSTimeStamp> m_end;
    int m_id;
    double m_confidence;

    // Time-search window of the engine, in seconds.
    static double m_const_TimeSearch;
};

#endif
