#ifndef CSALLSCENARIOS_H
#define CSALLSCENARIOS_H

#include "CSScenario.h"
#include "CSSharedPtr.h"

#include <map>
#include <string>
#include <vector>

// The scenario models of one engine, grouped by kind ("PrimitiveState",
// "PrimitiveEvent", "CompositeState", "CompositeEvent"), with the named
// constants of the scenario and named-constants files and the model tree:
// for each model name, the composite models that a record of that model
// triggers.
//
// A scenario file holds "Scenarios" blocks:
//
//   Scenarios {Room,
//     CONSTANT((Near 500) (Far 2000))
//     PrimitiveState(InZone,
//         PhysicalObjects((p : Person) (z : Zone))
//         Constraints((p->Position in z->Vertices)))
//   }
class CSAllScenarios
{
public:
    CSAllScenarios();
    virtual ~CSAllScenarios();

    // Reads one scenario file and adds its models and constants. Tabs count
    // as blanks. A file that ends inside a block is reported on the standard
    // error stream; what was read before stays.
    void read(std::string path, std::map<std::string, double> thresholds, std::map<std::string, int> alarmLevels);

    // Adds the pairs of a text CONSTANT((name value) (name value) ...).
    void readConstants(std::string text);

    void fillConstraintsConstants();
    void classifyConstraints();
    void rewriteAgentOperator();

    // Sets the search component index of every composite model and fills
    // m_modelTree. A link that would close a cycle of models (a model that,
    // through the models it triggers, triggers itself again) is reported on
    // the standard error stream and left out, so that a recognition step
    // always ends.
    void createModelTree();

    // Writes the constants, the models by kind and the model tree to the
    // standard output stream.
    void print();

    std::string m_blockName;
    std::map<std::string, std::vector<CSSharedPtr<CSScenario>>> m_scenariosByType;
    std::map<std::string, double> m_constants;
    std::map<std::string, std::vector<CSSharedPtr<CSScenario>>> m_modelTree;

private:
    void removeCycles();
};

#endif
