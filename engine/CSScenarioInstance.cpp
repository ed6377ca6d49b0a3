/*
 * Decides whether one binding of agents to roles satisfies a scenario model.
 * recognisePrimitiveState passes the role map to the constraints in model order and folds their
 * confidences into one figure, stopping at the first that does not hold. Copies share the model,
 * agents and time stamps through the shared pointers.
 */
#include "CSScenarioInstance.h"

#include "CSBool.h"

#include <iostream>

double CSScenarioInstance::m_const_TimeSearch = 600.0;

CSScenarioInstance::CSScenarioInstance() : m_id(-1), m_confidence(1.0) {}

CSScenarioInstance::CSScenarioInstance(CSScenarioInstance const& other)
    : m_model(other.m_model), m_roles(other.m_roles), m_start(other.m_start), m_end(other.m_end),
      m_id(other.m_id), m_confidence(other.m_confidence)
{
}

CSScenarioInstance::~CSScenarioInstance()
{
    m_model.reset();
    m_roles.clear();
    m_start.reset();
    m_end.reset();
}

bool CSScenarioInstance::recognisePrimitiveState()
{
    // Starts afresh, so that a repeated test does not multiply into the previous result.
    m_confidence = 1.0;
    if (!m_model)
        return false;
    for (CConstraint* constraint : m_model->m_constraints) {
        CSSharedPtr<CSBasicType> const result = constraint->verify(m_roles);
        if (!result || result->m_type != "BOOL") {
            // Only a boolean decides a constraint; anything else is false.
            std::cerr << "Error in scenario model " << m_model->m_scenarioName << ", the constraint "
                      << constraint->m_operatorName << " gives the type "
                      << (result ? result->m_type : std::string("NONE")) << " instead of BOOL" << std::endl;
            m_confidence = 1.0;
            return false;
        }
        // The keyword test above is the only guard for this unchecked cast.
        CSBool const* value = static_cast<CSBool const*>(result.get());
        if (!value->m_value) {
            m_confidence = 1.0;
            return false;
        }
        // Confidences 0.9 and 0.5 give 0.45; a model without constraints keeps 1.0 and is
        // recognised.
        m_confidence *= value->m_confidence;
    }
    return true;
}
