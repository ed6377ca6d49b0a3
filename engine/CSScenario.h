#ifndef CSSCENARIO_H
#define CSSCENARIO_H

#include "CComponent.h"
#include "CConstraint.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// One scenario model: the roles it binds to scene objects, its components,
// its constraints, its alarm and free-form clauses. Read from its text in a
// scenario file, for example (on one line):
//
//   PrimitiveState(InZone, PhysicalObjects((p : Person) (z : Zone))
//       Constraints((p->Position in z->Vertices))
//       Alarm((Level : URGENT) (Text : person in the zone)))
//
// The name may carry its own threshold: InZone[0.5].
class CSScenario
{
public:
    CSScenario();
    virtual ~CSScenario();

    // Fills the model from its text (the file's lines joined). thresholds:
    // recognition threshold by kind; alarmLevels: level number by name.
    void read(std::string text, std::string kind, std::map<std::string, double> const& thresholds,
              std::map<std::string, int> const& alarmLevels);

    // Section readers; body is the section's text without its outer
    // parentheses.
    void readPhysicalObjects(std::string body);
    void readComponents(std::string body);
    void readAlarm(std::string body, std::map<std::string, int> const& alarmLevels);
    void readMiscellaneous(std::string body);
    void readConstraints(std::string body);

    void fillConstraintsConstants(std::map<std::string, double> const& constants);
    // Writes "Code:" and each component's code, then classifies each
    // top-level constraint.
    void classifyConstraints();
    void rewriteAgentOperator();

    // Writes the model (number, kind, name, roles, components, constraints)
    // to the standard output stream.
    void print();

    int m_id;
    std::string m_kind;
    std::string m_scenarioName;
    std::string m_alarmText;
    std::map<std::string, std::vector<std::string>> m_classRoles;
    std::map<std::string, std::string> m_roleClass;
    std::map<int, std::string> m_roles;
    std::vector<CComponent*> m_components;
    std::vector<CConstraint*> m_constraints;
    std::map<std::string, std::map<std::string, std::string>> m_miscellaneous;
    std::string m_alarmLevelName;
    int m_alarmLevel;
    double m_threshold;
    int m_firstComponentIndex;
    bool m_used;

    // Number given to the next model read; models are numbered over all files.
    static int m_number;

private:
    // Keep the components and constraints read for this model alive as long
    // as the model (and its copies) live.
    std::vector<std::shared_ptr<CComponent>> m_ownedComponents;
    std::vector<std::shared_ptr<CConstraint>> m_ownedConstraints;
};

#endif
