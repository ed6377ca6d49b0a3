// libFuzzer target for the scenario engine's description files: the object
// description, the operator description, the model list and the model,
// engine and named-constants files it names, from one input
// (ScenarioDescriptionInput.h), so that description files that cannot be
// opened are met as a configuration meets them. Duplicate model names,
// composite models that refer to each other in a cycle and numbers that are
// not finite come from the seed corpus and the mutations.
//
// The engine is given stand-in operators for the keywords of the operator
// plug-ins, reads the files, then recognises a few frames of one person
// walking through one zone, so that what the checks let through is also run.

#include "ScenarioDescriptionInput.h"
#include "fuzz_common.h"

#include "CConstraint.h"
#include "CSAgent.h"
#include "CSAllTypes.h"
#include "CSEngine.h"
#include "CSScenario.h"
#include "CSScenarioInstance.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// An operator of the plug-ins' keyword: numbers for the measuring ones,
// true for the others.
class StandInOperator : public CSOperatorInterfaceAbstract
{
public:
    StandInOperator(std::string keyword, bool temporal, bool number) : m_number(number)
    {
        m_name = std::move(keyword);
        m_temporal = temporal;
    }
    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> operands) override
    {
        if (m_number)
            return std::make_shared<CSDouble>(static_cast<double>(operands.size()));
        return std::make_shared<CSBool>(true);
    }

private:
    bool m_number;
};

std::string folder;
std::vector<std::unique_ptr<StandInOperator>> standIns;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    folder = vyrFuzz::temporaryFolder("scenario_models");
    for (const char* keyword : {"overlap", "meet", "and", "farBefore", "before", "justBefore"})
        standIns.push_back(std::make_unique<StandInOperator>(keyword, true, false));
    for (const char* keyword : {"inP", "<=", "inProba", "=", "<", "!", ">", "!=", ">=", "in"})
        standIns.push_back(std::make_unique<StandInOperator>(keyword, false, false));
    for (const char* keyword :
         {"displacement", "distance", "duration_between", "DurationLastPosture", "NumberTransfertPosture", "duration"})
        standIns.push_back(std::make_unique<StandInOperator>(keyword, false, true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vyrFuzz::writeParts(data, size, folder, vyrFuzz::kScenarioDescriptionFiles);

    // What one engine reads stays in the engine's shared tables: a fresh
    // start for every input.
    CConstraint::m_allOperators.clear();
    CSAgent::m_constantObjects.clear();
    CSAgent::m_allAttributes.clear();
    CSAgent::m_allObjectTypes.clear();
    CSEngine::h_currentTime.clear();
    CSScenario::m_number = 0;
    for (auto& op : standIns) {
        op->m_signatures.clear();
        op->m_rewritings.clear();
    }
    {
        CSEngine engine;
        for (auto& op : standIns)
            engine.m_operators[op->m_name] = op.get();
        engine.setThresholdByEventType("PrimitiveState", 0.1);
        engine.setThresholdByEventType("PrimitiveEvent", 0.7);
        engine.setThresholdByEventType("CompositeState", 0.7);
        engine.setThresholdByEventType("CompositeEvent", 0.7);
        engine.setLevelAlarm("NOTURGENT", 0);
        engine.setLevelAlarm("URGENT", 1);
        engine.m_constProlongation = 2;
        engine.setConstTimeSearch(60);
        engine.setHistorySize(10);
        engine.readOperatorAgent(folder + "/operators.txt");
        engine.readAllObjects(folder + "/objects.txt");
        engine.setAllObjectTypes(CSAgent::m_allObjectTypes);
        engine.read(folder + "/models.list");
        if (engine.m_allScenarios)
            engine.m_allScenarios->rewriteAgentOperator();

        const int zone = engine.getAgent(0, true);
        engine.setAgentType(zone, "Type", std::make_shared<CSString>("Zone"), 0);
        engine.setAgentAttribute(zone, "Name", std::make_shared<CSString>("Bed"), 0);
        for (int frame = 0; frame < 4; ++frame) {
            engine.setCurrentTime(std::make_shared<CSTimeStamp>(frame, 2014, 3, 12, 9, 0, frame, 0), frame);
            const int person = engine.getAgent(1, false);
            engine.setAgentType(person, "Type", std::make_shared<CSString>("Person"), frame);
            engine.setAgentAttribute(person, "ID", std::make_shared<CSInt>(1), frame);
            engine.setAgentAttribute(person, "Posture", std::make_shared<CSInt>(frame < 2 ? 104 : 201), frame);
            engine.setAgentAttribute(person, "Height", std::make_shared<CSDouble>(1700.0 - 300.0 * frame), frame);
            engine.setAgentFrameID(person, frame);
            engine.infer();
        }
    }
    CConstraint::m_allOperators.clear();
    return 0;
}
