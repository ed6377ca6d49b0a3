#ifndef CSENGINE_H
#define CSENGINE_H

#include "CSAgent.h"
#include "CSAllScenarios.h"
#include "CSOperatorInterfaceAbstract.h"
#include "CSScenarioInstance.h"
#include "CSSharedPtr.h"
#include "CSString.h"
#include "CSTimeStamp.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The scenario recognition engine: the scenario models, the loaded operators,
// the agents that fill the models' roles, the records of recognised model
// instances and the time of the frame being processed.
//
// Set-up, in this order: the operators (setAllOperators, readOperatorAgent),
// thresholds and alarm levels, time windows, the object description
// (readAllObjects, setAllObjectTypes), then read(model list). Per frame:
// setCurrentTime, the agents (getAgent and the setAgent... calls), infer().
//
// The model list, the engine file and the named-constants file are block
// files: a line holding the block's keyword ("List", "Engine", "EnvVars")
// opens a block whose header runs to a line holding ","; entries follow up to
// the line holding "}"; "#" marks a comment line:
//
//   List {Models,                    Engine {Room,
//     includeScenario(room.txt)        EnvVars(room.constants)
//     includeEngine(room.engine)       UsedModels((InZone)(Seated))
//   }                                }
//
//   EnvVars {Constants,
//     (Near 500)
//   }
class CSEngine
{
public:
    using CandidateTable = std::map<std::string, std::vector<CSSharedPtr<CSScenarioInstance>>>;

    CSEngine();
    virtual ~CSEngine();

    CSEngine(CSEngine const&) = delete;
    CSEngine& operator=(CSEngine const&) = delete;

    // --- Set-up -----------------------------------------------------------
    void setAllScenarios(CSAllScenarios* scenarios);
    void readAllObjects(std::string path);
    void setAllObjectTypes(std::map<std::string, std::vector<std::string>> types);
    void setConstTimeSearch(double seconds);
    void setHistorySize(int size);
    void setThresholdByEventType(std::string kind, double threshold);
    void setLevelAlarm(std::string levelName, int level);

    // Reads the model list, its scenario and engine files, then keeps the
    // models in use, checks them, fills in the constants and builds the
    // model tree.
    void read(std::string path);
    void readEngine(std::string path);
    void readEnvVars(std::string path);
    // True when the description file can be opened for reading; otherwise
    // it is added to m_unreadFiles.
    bool readable(std::string const& path);

    // Loads the operator plug-ins of m_operatorPluginPath (CSOperatorLoader:
    // file-name order, a later operator replaces an earlier one of the same
    // keyword, other files are skipped unrun).
    void setAllOperators();
    // Adds the argument signatures and accessors of the operator description
    // file to the loaded operators, then hands the operator table to
    // CConstraint::m_allOperators.
    void readOperatorAgent(std::string path);

    // --- Model selection and checking ----------------------------------------
    // Keeps the models named by the engine files' UsedModels; a name given
    // to more than one model is warned of, naming it (only one of them is
    // kept).
    void chooseScenarioModels();
    void checkScenarioModelsConstraints();
    // Warns of components naming no model, and of composite models that
    // refer to each other in a cycle, naming the models of the cycle: such a
    // model waits for itself and is never recognised.
    void checkScenarioModels();
    void chooseConstantObjects();

    // --- Agents and time ----------------------------------------------------
    int getAgent(int id, bool constant);
    void setAgentType(int index, std::string name, CSSharedPtr<CSString> type, int frame);
    void setAgentAttribute(int index, std::string name, CSSharedPtr<CSBasicType> value, int frame);
    void setAgentFrameID(int index, int frame);
    void setCurrentTime(CSSharedPtr<CSTimeStamp> stamp, int frame);
    void setCurrentTime(CSSharedPtr<CSTimeStamp> stamp);
    void getAllAgent(std::string className, std::vector<int>& indices);
    int getComponent(int id);
    void removeAgents();
    void cleanHistory();

    // --- Recognition --------------------------------------------------------
    // One recognition step at m_currentTime.
    void infer();
    void recognisePrimitiveState(CandidateTable& triggered);
    void createComplexEvent(CandidateTable& complete, CandidateTable candidates);
    void recogniseComplexEvent(CandidateTable candidates, CandidateTable& triggered);
    int addRecognisedEvent(CSSharedPtr<CSScenarioInstance> instance, CSSharedPtr<CSTimeStamp>& start);
    bool isConfident(CSSharedPtr<CSScenarioInstance>& instance);
    void cleanRecognisedScenario();
    void printRecognisedScenario(std::string kind);

    // Milliseconds from stamp to the current time (64-bit: calendar seconds
    // times 1000 do not fit 32 bits).
    std::int64_t ageInMilliseconds(CSTimeStamp const& stamp) const;

    std::map<std::string, std::vector<std::string>> m_objectTypes;
    // The description files (object and operator descriptions, the model
    // list and every file it names, the named-constants files) that could
    // not be opened, in the order met, each as "path: reason". The set-up
    // goes on without them; the caller decides whether to run so.
    std::vector<std::string> m_unreadFiles;
    CSAllScenarios* m_allScenarios;
    std::vector<std::string> m_usedModels;
    std::vector<std::string> m_interestedObjects;
    std::map<int, CSSharedPtr<CSAgent>> m_agents;
    std::map<int, int> m_mobileAgentIds;
    std::map<int, int> m_constantAgentIds;
    std::map<int, CSSharedPtr<CSAgent>> m_componentAgents;
    int m_nextAgentIndex;
    std::list<CSSharedPtr<CSScenarioInstance>> m_recognisedScenarios;
    int m_nextInstanceId;
    std::map<std::string, CSOperatorInterfaceAbstract*> m_operators;
    std::string m_operatorPluginPath;
    CSSharedPtr<CSTimeStamp> m_currentTime;
    double m_constProlongation;
    double m_constTimeSearch;
    std::map<std::string, double> m_thresholdByEventType;
    std::map<std::string, int> m_levelAlarm;
    double m_bayesianRatio;
    bool m_debug;
    // The recognised-scenario print labels the confidence ("[Conf:"); the
    // event-recognition plug-in's engine does, the stand-alone library not.
    bool m_confidenceLabel = false;

    // Number of candidates checked by the last infer() (primitive and
    // composite), for measurements.
    std::int64_t m_candidatesChecked;

    static int m_historySize;
    static std::map<int, CSSharedPtr<CSTimeStamp>> h_currentTime;

private:
    // Within a recognition step, the records of each model in list order
    // (with their list positions), so that the prolongation and completion
    // searches visit only the records of the models they look for.
    struct IndexedRecord {
        std::size_t position;
        CSScenarioInstance* record;
    };
    bool m_indexValid;
    std::unordered_map<CSScenario const*, std::vector<IndexedRecord>> m_recordsByModel;
    std::unordered_map<std::string, CSScenario const*> m_modelByName;
    std::size_t m_nextPosition;
    std::size_t m_firstOldPosition;
    void rebuildRecordIndex();
    void indexNewRecord(CSScenarioInstance* record);
    void completeWith(CSScenarioInstance const& record, std::vector<CSSharedPtr<CSScenarioInstance>> const& pending,
                      CandidateTable& complete);
    void completeOne(CSScenarioInstance const& record, CSSharedPtr<CSScenarioInstance> const& pendingCandidate,
                     CandidateTable& complete);

    // What each record's component agent was last bound to, so that it is
    // bound again only when the record changed, not for every candidate
    // that the record completes or triggers.
    struct ComponentBinding {
        double confidence;
        CSTimeStamp const* start;
        CSTimeStamp const* end;
        CSScenario const* model;
        CSAgent const* agent;
    };
    std::unordered_map<int, ComponentBinding> m_componentBindings;

    void rebuildKindLists();
    // Sorts the records newest end first (stably); true when any moved.
    bool sortRecognisedScenarios();
    void spawnCandidates(CSSharedPtr<CSScenarioInstance> const& instance, int id,
                         CSSharedPtr<CSTimeStamp> const& start, CandidateTable& triggered);
    CSSharedPtr<CSAgent> const& bindComponentAgent(int id, CSScenario const& model, double confidence,
                                                   CSSharedPtr<CSTimeStamp> const& start,
                                                   CSSharedPtr<CSTimeStamp> const& end);
    void recogniseModel(CSSharedPtr<CSScenario> const& model, std::map<std::string, std::vector<int>>& byClass,
                        CandidateTable& triggered);
    int currentFrame() const;
};

// True when a ends later than b.
bool compare_scenario_end(CSSharedPtr<CSScenarioInstance> const& a, CSSharedPtr<CSScenarioInstance> const& b);

// n! / (n - k)!: the number of ordered selections of k of n entries; 0 when
// n < k or k < 0. Saturates at the largest 64-bit value.
std::int64_t permutation(int n, int k);

// Every ordered selection of k different entries of list, in lexicographic
// order of the chosen positions.
std::vector<std::vector<int>> createPermutationList(std::vector<int> list, int k);

// Every tuple (i0, i1, ...) with 0 <= ij < counts[j], the first position
// varying slowest.
std::vector<std::vector<int>> createPermutationList(std::vector<int> counts);

#endif
