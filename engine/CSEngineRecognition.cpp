// The engine's agents and time, and its recognition step: primitive states
// from the agents, composite models from the records of their components.

#include "CSEngine.h"

#include "CSAllTypes.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <unordered_map>

namespace {

// The identity used when the occupants of two roles are compared: m_idValue's number when that
// pointer is set, m_id otherwise. Prolongation, completion and the print all go through here; the
// grouping by identifier in createComplexEvent must use the same rule as the check in completeOne,
// or it would leave out pairs that completeOne accepts.
int identifierOf(CSAgent const& agent)
{
    return agent.m_idValue ? agent.m_idValue->m_value : agent.m_id;
}

// Compares the time fields alone; the frame number plays no part.
bool sameEnd(CSTimeStamp const& a, CSTimeStamp const& b)
{
    return a.m_seconds == b.m_seconds && a.m_milliseconds == b.m_milliseconds;
}

// Steps the ordered selection a (distinct entries of 0 .. n-1, used marks the
// chosen ones) to the next one in lexicographic order. Returns false, with
// the first selection restored, after the last one.
bool nextSelection(std::vector<int>& a, std::vector<char>& used, int n)
{
    // Works like an odometer without repeated digits: the rightmost position that can still grow
    // takes the next free entry, and the positions after it are refilled with the smallest free
    // ones. With n = 3 and two positions the order is {0,1}, {0,2}, {1,0}, {1,2}, {2,0}, {2,1},
    // after which false is returned. Needs n >= a.size().
    int const k = static_cast<int>(a.size());
    for (int i = k - 1; i >= 0; --i) {
        // The entry is released before a larger one is sought, so that positions to the left may
        // take it up when they are refilled. Once the loop has run out, every mark is cleared
        // again.
        used[a[i]] = 0;
        int v = a[i] + 1;
        while (v < n && used[v])
            ++v;
        if (v < n) {
            a[i] = v;
            used[v] = 1;
            // w is not reset between positions: all entries below it are taken by then, so the
            // smallest free one can only lie further up. From {0,2} with n = 3, position 1 finds
            // nothing larger, position 0 moves to 1, and position 1 gets 0.
            int w = 0;
            for (int j = i + 1; j < k; ++j) {
                while (used[w])
                    ++w;
                a[j] = w;
                used[w] = 1;
            }
            return true;
        }
    }
    // All positions are exhausted and used is all zero here, so marking 0 .. k-1 gives back the
    // exact starting state. recogniseModel relies on this when it carries over to the class
    // before.
    for (int j = 0; j < k; ++j) {
        a[j] = j;
        used[j] = 1;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Free helpers

bool compare_scenario_end(CSSharedPtr<CSScenarioInstance> const& a, CSSharedPtr<CSScenarioInstance> const& b)
{
    // Strict on purpose: two equal ends compare false both ways, which a sort order needs and
    // which lets the stable sort leave such records in their existing order. Both records must
    // have m_end set.
    CSTimeStamp const& x = *a->m_end;
    CSTimeStamp const& y = *b->m_end;
    return x.m_seconds > y.m_seconds || (x.m_seconds == y.m_seconds && x.m_milliseconds > y.m_milliseconds);
}

std::int64_t permutation(int n, int k)
{
    // Multiplies the k factors from n-k+1 up to n, so no factorial is formed: permutation(5, 2) is
    // 4 * 5 = 20. For k = 0 the loop does not run and the result is 1.
    if (k < 0 || n < k)
        return 0;
    std::int64_t result = 1;
    for (std::int64_t factor = n - k + 1; factor <= n; ++factor) {
        // Tested by division before the multiplication, because the overflow of a signed product
        // would be undefined. factor is at least 1 here since n >= k.
        if (result > std::numeric_limits<std::int64_t>::max() / factor)
            return std::numeric_limits<std::int64_t>::max();
        result *= factor;
    }
    return result;
}

std::vector<std::vector<int>> createPermutationList(std::vector<int> list, int k)
{
    // Chooses each entry in turn as the head and puts it before every selection of k-1 from the
    // rest. {7,8,9} with k = 2 gives {7,8}, {7,9}, {8,7}, {8,9}, {9,7}, {9,8}. Selection goes by
    // position, so equal values in the list give repeated results. The result grows as
    // permutation(n, k).
    std::vector<std::vector<int>> result;
    if (k < 0 || k > static_cast<int>(list.size()))
        return result;
    if (k == 1) {
        for (int entry : list)
            result.push_back({entry});
        return result;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::vector<int> rest = list;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::vector<int>& tail : createPermutationList(rest, k - 1)) {
            tail.insert(tail.begin(), list[i]);
            result.push_back(std::move(tail));
        }
    }
    return result;
}

std::vector<std::vector<int>> createPermutationList(std::vector<int> counts)
{
    // Builds the tuples of the remaining counts once and puts each value of the first position
    // before them. {2,3} gives {0,0}, {0,1}, {0,2}, {1,0}, {1,1}, {1,2}. One count of 0 anywhere
    // makes the whole result empty, and so does an empty counts.
    std::vector<std::vector<int>> result;
    if (counts.empty())
        return result;
    int const first = counts.front();
    if (counts.size() == 1) {
        for (int i = 0; i < first; ++i)
            result.push_back({i});
        return result;
    }
    std::vector<std::vector<int>> const rest = createPermutationList(std::vector<int>(counts.begin() + 1, counts.end()));
    for (int i = 0; i < first; ++i)
        for (std::vector<int> const& tail : rest) {
            std::vector<int> tuple{i};
            tuple.insert(tuple.end(), tail.begin(), tail.end());
            result.push_back(std::move(tuple));
        }
    return result;
}

// ---------------------------------------------------------------------------
// Agents and time

int CSEngine::currentFrame() const
{
    // Without a current time the frame reads 0, which is also a possible frame number; getAllAgent
    // therefore tests for the time separately.
    return m_currentTime ? m_currentTime->m_frameID : 0;
}

std::int64_t CSEngine::ageInMilliseconds(CSTimeStamp const& stamp) const
{
    // With no current time every stamp counts as 0 ms old. A stamp later than the current time
    // gives a negative age.
    if (!m_currentTime)
        return 0;
    // The seconds and the milliseconds are subtracted separately, so the second term may be
    // negative: now 12 s 100 ms against a stamp of 10 s 900 ms gives 2000 - 800 = 1200. Rounding
    // to whole milliseconds is what lets callers test the age against exactly 0.
    double const ms = (m_currentTime->m_seconds - stamp.m_seconds) * 1000.0 +
                      (m_currentTime->m_milliseconds - stamp.m_milliseconds);
    return static_cast<std::int64_t>(std::llround(ms));
}

int CSEngine::getAgent(int id, bool constant)
{
    // Constant and mobile objects are numbered separately, so id 3 can name one of each, with two
    // different indices. Code that compares m_id alone must therefore compare m_constant too, as
    // completeOne does.
    std::map<int, int>& ids = constant ? m_constantAgentIds : m_mobileAgentIds;
    auto known = ids.find(id);
    if (known != ids.end())
        return known->second;
    auto agent = std::make_shared<CSAgent>(id, constant);
    // The index is the engine's own key into m_agents and differs from the external id. The
    // counter only goes up, so an object that returns after removeAgents dropped it gets a new
    // index.
    int const index = m_nextAgentIndex++;
    agent->m_index = index;
    m_agents[index] = agent;
    ids[id] = index;
    return index;
}

void CSEngine::setAgentType(int index, std::string, CSSharedPtr<CSString> type, int frame)
{
    // An index that names no agent is ignored without a message, here and in the two setters
    // below; this happens when a caller keeps an index beyond the agent's removal. The name
    // argument is not used.
    auto agent = m_agents.find(index);
    if (agent != m_agents.end())
        agent->second->setType(type, frame);
}

void CSEngine::setAgentAttribute(int index, std::string name, CSSharedPtr<CSBasicType> value, int frame)
{
    auto agent = m_agents.find(index);
    if (agent != m_agents.end())
        agent->second->set(name, value, frame);
}

void CSEngine::setAgentFrameID(int index, int frame)
{
    auto agent = m_agents.find(index);
    if (agent != m_agents.end())
        agent->second->setFrameID(frame);
}

void CSEngine::setCurrentTime(CSSharedPtr<CSTimeStamp> stamp, int frame)
{
    // The engine keeps the pointer it is given, and records made in this step take the same
    // pointer as their start and end. Pass a new stamp object for each frame: changing one in
    // place would move the times of existing records.
    m_currentTime = stamp;
    // The history is static, so all engines in the process share it. The overload without a frame
    // leaves it alone.
    h_currentTime[frame] = stamp;
}

void CSEngine::setCurrentTime(CSSharedPtr<CSTimeStamp> stamp)
{
    m_currentTime = stamp;
}

void CSEngine::getAllAgent(std::string className, std::vector<int>& indices)
{
    // Constant agents are taken whenever their class matches; a mobile agent must have been
    // updated in the current frame, so one that was not seen now cannot fill a role. Indices are
    // appended in ascending order, and what the vector held before stays.
    bool const hasTime = static_cast<bool>(m_currentTime);
    int const frame = currentFrame();
    for (auto const& entry : m_agents) {
        CSAgent const& agent = *entry.second;
        if (agent.m_className == className && (agent.m_constant || (hasTime && agent.m_lastFrame == frame)))
            indices.push_back(entry.first);
    }
}

int CSEngine::getComponent(int id)
{
    // Makes the agent that stands for record id inside composite models, or finds the one made
    // before. The key is the record's id, so the return value equals the argument.
    CSSharedPtr<CSAgent>& agent = m_componentAgents[id];
    if (!agent) {
        agent = std::make_shared<CSAgent>(id, false);
        // completeOne recognises component agents by this class name and leaves them out of its
        // distinct-object check; the two strings must stay the same.
        agent->m_className = "Component";
    }
    return id;
}

void CSEngine::removeAgents()
{
    // Drops mobile agents that have no entry for the current frame and take part in no stored
    // record. infer() calls this after cleanRecognisedScenario, which removes the expired record
    // ids from m_instances; in the opposite order such agents would stay for a step longer.
    int const frame = currentFrame();
    for (auto entry = m_agents.begin(); entry != m_agents.end();) {
        CSAgent const& agent = *entry->second;
        if (agent.m_constant || agent.m_frames.count(frame) != 0 || !agent.m_instances.empty()) {
            ++entry;
            continue;
        }
        // The id entry goes with the agent, or getAgent would keep returning an index that
        // m_agents no longer holds. It is erased only while it still points at this agent.
        auto id = m_mobileAgentIds.find(agent.m_id);
        if (id != m_mobileAgentIds.end() && id->second == entry->first)
            m_mobileAgentIds.erase(id);
        entry = m_agents.erase(entry);
    }
}

void CSEngine::cleanHistory()
{
    // Removes at most one entry per call, the one with the lowest frame number. That holds the
    // size steady when each step adds one frame; after m_historySize is lowered, the surplus goes
    // one entry per step.
    if (static_cast<int>(h_currentTime.size()) > m_historySize)
        h_currentTime.erase(h_currentTime.begin());
}

// ---------------------------------------------------------------------------
// Recognition step

void CSEngine::infer()
{
    // Primitive states come first, since they trigger the composites. Then each pass completes the
    // waiting candidates with stored records, checks them, and collects what the newly recognised
    // ones trigger in turn. The list is put back in newest-end-first order after each stage,
    // because the searches and the final clean-up stop at the first record that is too old.
    m_candidatesChecked = 0;
    if (!m_currentTime) {
        // Records are stamped with the current time and ordered by it.
        std::cerr << "Error: recognition step without a current time; nothing is recognised" << std::endl;
        return;
    }
    CandidateTable complete;
    CandidateTable triggered;

    rebuildRecordIndex();
    recognisePrimitiveState(triggered);
    // The index follows the list's order: made again only when the sort
    // moved records.
    if (sortRecognisedScenarios() || !m_indexValid)
        rebuildRecordIndex();

    // The model tree holds no cycle, so a chain of triggers is never longer
    // than the number of models; the bound only guards against a tree that
    // was filled by hand.
    std::size_t models = 0;
    // Sums the models of all kinds. With A triggering B and B triggering C, the first pass checks
    // B, the second checks C, and the loop ends because nothing more is triggered, well inside the
    // bound of four passes.
    if (m_allScenarios != nullptr)
        for (auto const& kind : m_allScenarios->m_scenariosByType)
            models += kind.second.size();
    std::size_t passes = 0;
    while (!triggered.empty()) {
        if (++passes > models + 1) {
            std::cerr << "Error: the recognition of composite models stops after " << models + 1
                      << " passes; the model tree holds a cycle" << std::endl;
            break;
        }
        // The table is moved into the call, and a moved-from map has no promised content; clear()
        // makes it empty before it is filled again. The same goes for complete below.
        createComplexEvent(complete, std::move(triggered));
        triggered.clear();
        recogniseComplexEvent(std::move(complete), triggered);
        complete.clear();
        if (sortRecognisedScenarios() || !m_indexValid)
            rebuildRecordIndex();
    }

    // The list may be changed from outside between two steps.
    m_indexValid = false;
    // Order matters: expired records release their agents first, then removeAgents can drop those
    // that no record holds any more.
    cleanRecognisedScenario();
    cleanHistory();
    removeAgents();
}

bool CSEngine::sortRecognisedScenarios()
{
    std::list<CSSharedPtr<CSScenarioInstance>>& records = m_recognisedScenarios;
    // Checks neighbours only: the list is out of order as soon as one record ends later than the
    // record before it. Equal ends are in order.
    auto isSorted = [](std::list<CSSharedPtr<CSScenarioInstance>> const& list) {
        auto previous = list.begin();
        if (previous == list.end())
            return true;
        for (auto current = std::next(previous); current != list.end(); previous = current++)
            if (compare_scenario_end(*current, *previous))
                return false;
        return true;
    };
    if (isSorted(records))
        return false;

    // Usually only records made or prolonged now are out of place: move them,
    // in their order, to the front; the stable sort gives the same order
    // whenever the others were sorted and end earlier than now.
    if (m_currentTime) {
        std::list<CSSharedPtr<CSScenarioInstance>> endingNow;
        for (auto record = records.begin(); record != records.end();) {
            // Taken before the splice, which moves the node to the other list; the record's own
            // iterator would then lead on through endingNow. splice relinks nodes and copies
            // nothing.
            auto next = std::next(record);
            if (sameEnd(*(*record)->m_end, *m_currentTime))
                endingNow.splice(endingNow.end(), records, record);
            record = next;
        }
        // The rest may follow the records ending now only if its first record is older than now;
        // the isSorted test then covers the remainder. A stamp at or after the current time at the
        // front of the rest leads to the full sort below.
        bool const restBefore = records.empty() || ageInMilliseconds(*records.front()->m_end) > 0;
        records.splice(records.begin(), endingNow);
        if (restBefore && isSorted(records))
            return true;
    }
    records.sort(compare_scenario_end); // stable
    return true;
}

void CSEngine::recognisePrimitiveState(CandidateTable& triggered)
{
    if (m_allScenarios == nullptr)
        return;
    auto primitives = m_allScenarios->m_scenariosByType.find("PrimitiveState");
    if (primitives == m_allScenarios->m_scenariosByType.end())
        return;

    // Agents by class name for this step (agents do not change while the
    // primitive states are recognised).
    std::map<std::string, std::vector<int>> byClass;
    // A copy of the pointers, so the loop does not depend on the engine's own list staying
    // unchanged while models are checked.
    std::vector<CSSharedPtr<CSScenario>> const models = primitives->second;
    for (CSSharedPtr<CSScenario> const& model : models)
        recogniseModel(model, byClass, triggered);
}

void CSEngine::recogniseModel(CSSharedPtr<CSScenario> const& model, std::map<std::string, std::vector<int>>& byClass,
                              CandidateTable& triggered)
{
    if (model->m_classRoles.empty())
        return; // nothing to bind

    // One candidate object is bound again for every combination, so that a new object is made only
    // for those that are recognised.
    auto candidate = std::make_shared<CSScenarioInstance>();
    candidate->m_model = model;

    struct ClassBinding {
        std::vector<CSSharedPtr<CSAgent>> agents;
        std::vector<CSSharedPtr<CSAgent>*> roleSlots; // role entries of the candidate, by role position
        std::vector<int> selection;
        std::vector<char> used;
    };
    std::vector<ClassBinding> bindings;
    // Example of the number of combinations: a class with two roles and three agents gives 6
    // ordered selections, another with one role and two agents gives 2, so 12 candidates are
    // checked.
    bindings.reserve(model->m_classRoles.size());

    for (auto const& cls : model->m_classRoles) {
        ClassBinding binding;
        // A class may stand for several object types; the agents of all of them are put into one
        // list, in the order of the types. A class with no entry in m_objectTypes has no agents,
        // and the model is then given up for this step.
        auto types = m_objectTypes.find(cls.first);
        if (types != m_objectTypes.end())
            for (std::string const& type : types->second) {
                auto cached = byClass.find(type);
                // Several models usually ask for the same types, so the scan over all agents is
                // made once per type and step, and an empty answer is kept as well.
                if (cached == byClass.end()) {
                    std::vector<int> indices;
                    getAllAgent(type, indices);
                    cached = byClass.emplace(type, std::move(indices)).first;
                }
                for (int index : cached->second)
                    binding.agents.push_back(m_agents[index]);
            }
        int const n = static_cast<int>(binding.agents.size());
        int const k = static_cast<int>(cls.second.size());
        // The roles of one class need k different entries of the list. One class that falls short
        // leaves no combination at all, so the whole model is left and not just this class.
        if (n == 0 || n < k)
            return; // no candidate for this model in this step
        // These pointers stay valid while the other classes add their roles, because inserting
        // into a std::map does not move existing entries. They must not outlive the candidate, and
        // no role may be erased from it in the meantime.
        for (std::string const& role : cls.second)
            binding.roleSlots.push_back(&candidate->m_roles[role]);
        binding.used.assign(static_cast<std::size_t>(n), 0);
        for (int j = 0; j < k; ++j) {
            binding.selection.push_back(j);
            binding.used[static_cast<std::size_t>(j)] = 1;
        }
        bindings.push_back(std::move(binding));
    }

    // Every combination of one selection per class, the first class varying
    // slowest; each candidate is checked as soon as it is bound.
    while (true) {
        for (ClassBinding& binding : bindings)
            for (std::size_t j = 0; j < binding.roleSlots.size(); ++j)
                *binding.roleSlots[j] = binding.agents[static_cast<std::size_t>(binding.selection[j])];
        // Set anew in every turn: isConfident writes its result into m_confidence, and without the
        // reset one combination's value would enter the next one's product.
        candidate->m_start = m_currentTime;
        candidate->m_end = m_currentTime;
        candidate->m_confidence = 1.0;
        ++m_candidatesChecked;

        if (candidate->recognisePrimitiveState() && isConfident(candidate)) {
            // Stored as an object of its own, since the shared candidate is overwritten by the
            // next combination.
            auto recognised = std::make_shared<CSScenarioInstance>(*candidate);
            CSSharedPtr<CSTimeStamp> start;
            int const id = addRecognisedEvent(recognised, start);
            spawnCandidates(recognised, id, start, triggered);
        }

        // Advances the last class first. When its selections run out, nextSelection has already
        // put it back to the first one, and the class before it advances by one. c reaches 0 when
        // every class has wrapped round, which ends the search.
        std::size_t c = bindings.size();
        while (c > 0) {
            ClassBinding& binding = bindings[c - 1];
            if (nextSelection(binding.selection, binding.used, static_cast<int>(binding.agents.size())))
                break;
            --c;
        }
        if (c == 0)
            break;
    }
}

bool CSEngine::isConfident(CSSharedPtr<CSScenarioInstance>& instance)
{
    // Multiplies the candidate's confidence by that of each filled component, divides by
    // m_bayesianRatio and stores the result in the candidate. With 1.0, components of 0.8 and 0.5
    // and a ratio of 0.5, the result is 0.4 / 0.5 = 0.8, accepted by a threshold of 0.8 or less.
    // Call it once per candidate, as a second call would multiply again.
    double confidence = instance->m_confidence;
    CSScenario const& model = *instance->m_model;
    for (CComponent const* component : model.m_components) {
        auto role = instance->m_roles.find(component->m_code);
        if (role != instance->m_roles.end() && role->second)
            confidence *= role->second->m_confidence;
    }
    confidence /= m_bayesianRatio;
    instance->m_confidence = confidence;
    return model.m_threshold <= confidence;
}

void CSEngine::rebuildRecordIndex()
{
    // The vectors are emptied but kept, which saves allocating them anew in each pass. Names are
    // registered again by the first record of each model.
    for (auto& entry : m_recordsByModel)
        entry.second.clear();
    m_modelByName.clear();
    m_indexValid = true;
    m_nextPosition = 0;
    // The largest value stands for "no record is too old", so that every position passes the
    // comparison in createComplexEvent. Otherwise it becomes the position of the first record
    // outside the window; as the list runs newest end first, those after it are too old as well.
    m_firstOldPosition = static_cast<std::size_t>(-1);
    double const window = m_constTimeSearch * 1000.0;
    for (CSSharedPtr<CSScenarioInstance> const& record : m_recognisedScenarios) {
        if (m_firstOldPosition == static_cast<std::size_t>(-1) &&
            static_cast<double>(ageInMilliseconds(*record->m_end)) > window)
            m_firstOldPosition = m_nextPosition;
        indexNewRecord(record.get());
    }
}

void CSEngine::indexNewRecord(CSScenarioInstance* record)
{
    if (!m_indexValid)
        return;
    // The index holds plain pointers; the shared pointers in m_recognisedScenarios keep the
    // records alive, so a record must not leave that list while the index is in use.
    CSScenario const* model = record->m_model.get();
    std::vector<IndexedRecord>& records = m_recordsByModel[model];
    if (records.empty()) {
        // Records are found by model name: two model objects of one name
        // would make the index wrong, the searches then visit the list.
        auto known = m_modelByName.emplace(model->m_scenarioName, model);
        if (!known.first->second || known.first->second != model) {
            m_indexValid = false;
            return;
        }
    }
    records.push_back(IndexedRecord{m_nextPosition++, record});
}

int CSEngine::addRecognisedEvent(CSSharedPtr<CSScenarioInstance> instance, CSSharedPtr<CSTimeStamp>& start)
{
    // A scenario that goes on from frame to frame is kept as one record: if a record of the same
    // model with the same objects ended recently enough, its end moves to now and its id is
    // returned. Otherwise the instance becomes a new record. In both cases start receives the
    // start of the record that id names.
    CSScenario const* model = instance->m_model.get();
    double const prolongation = m_constProlongation * 1000.0;

    // 1: prolonged (start and result set), 0: go on, -1: stop the search.
    int id = -1;
    auto tryProlong = [&](CSScenarioInstance& record) {
        std::int64_t const age = ageInMilliseconds(*record.m_end);
        // Records come newest end first, so when one is too old the later ones are too. With
        // m_constProlongation at 0.5, a record that ended 400 ms ago can still be prolonged, while
        // one of 501 ms ends the search.
        if (static_cast<double>(age) > prolongation)
            return -1;
        // A record that already ends now is passed over, not taken as the end of the search: an
        // older one behind it may still match.
        if (age == 0)
            return 0;
        // Every role of the record must be filled on both sides with the same identifier; an empty
        // role on either side rules the match out.
        for (auto const& role : record.m_roles) {
            auto other = instance->m_roles.find(role.first);
            if (other == instance->m_roles.end() || !other->second || !role.second ||
                identifierOf(*other->second) != identifierOf(*role.second))
                return 0;
        }
        // The pointer is replaced and the old stamp left untouched. The new address is also how
        // bindComponentAgent notices that the record has changed.
        record.m_end = m_currentTime;
        record.m_confidence = instance->m_confidence;
        start = record.m_start;
        id = record.m_id;
        return 1;
    };

    if (m_indexValid) {
        auto named = m_modelByName.find(model->m_scenarioName);
        if (named != m_modelByName.end()) {
            for (IndexedRecord const& entry : m_recordsByModel[named->second]) {
                int const outcome = tryProlong(*entry.record);
                if (outcome == 1)
                    return id;
                if (outcome < 0)
                    break;
            }
        }
    } else {
        // Used when two model objects share a name and the index is off. Records are then matched
        // by model object or by name over the whole list, with the same outcomes as above.
        for (CSSharedPtr<CSScenarioInstance>& record : m_recognisedScenarios) {
            if (record->m_model.get() != model && record->m_model->m_scenarioName != model->m_scenarioName)
                continue;
            int const outcome = tryProlong(*record);
            if (outcome == 1)
                return id;
            if (outcome < 0)
                break;
        }
    }

    id = m_nextInstanceId++;
    instance->m_id = id;
    instance->m_start = m_currentTime;
    instance->m_end = m_currentTime;
    // The mark in m_instances keeps removeAgents from dropping an agent while the record exists,
    // even if the object is no longer seen. cleanRecognisedScenario takes it away again.
    for (auto const& role : instance->m_roles)
        if (role.second)
            role.second->m_instances[id] = 1;
    // Appended at the end although it ends latest, so the list is out of order until the next
    // sortRecognisedScenarios. Within the pass this does no harm to the prolongation search, which
    // would pass over a record that ends now anyway.
    m_recognisedScenarios.push_back(instance);
    indexNewRecord(instance.get());
    start = m_currentTime;
    return id;
}

void CSEngine::cleanRecognisedScenario()
{
    double const window = m_constTimeSearch * 1000.0;
    // Relies on the newest-first order: the first record beyond the window begins the part that is
    // dropped. The window is the one the completion search uses, so a record goes once no
    // composite could be completed with it; one exactly at the limit stays.
    auto firstOld = m_recognisedScenarios.begin();
    while (firstOld != m_recognisedScenarios.end() &&
           static_cast<double>(ageInMilliseconds(*(*firstOld)->m_end)) <= window)
        ++firstOld;
    for (auto record = firstOld; record != m_recognisedScenarios.end(); ++record) {
        int const id = (*record)->m_id;
        for (auto const& role : (*record)->m_roles)
            if (role.second)
                role.second->m_instances.erase(id);
        // The record's component agent and the note of its last binding go together. A composite
        // record that still holds the agent in a role keeps it alive through its own pointer.
        m_componentAgents.erase(id);
        m_componentBindings.erase(id);
    }
    m_recognisedScenarios.erase(firstOld, m_recognisedScenarios.end());
}

void CSEngine::printRecognisedScenario(std::string kind)
{
    // Prints the records that end at the current time, that is, those made or prolonged by the
    // step just run; call it before the time moves on. An empty kind prints all kinds. The two
    // numbers in brackets are the start and end frames, and a role without an agent shows -1.
    for (CSSharedPtr<CSScenarioInstance> const& record : m_recognisedScenarios) {
        if (ageInMilliseconds(*record->m_end) != 0)
            continue;
        if (!kind.empty() && record->m_model->m_kind != kind)
            continue;
        std::cout << record->m_id << " " << record->m_model->m_scenarioName << " [" << record->m_start->m_frameID
                  << " " << record->m_end->m_frameID << (m_confidenceLabel ? "] [Conf:" : "] [") << record->m_confidence << "]"
                  << std::endl;
        std::cout << "\t";
        for (auto const& role : record->m_roles)
            std::cout << role.first << " " << (role.second ? identifierOf(*role.second) : -1) << " | ";
        std::cout << std::endl;
    }
}

// ---------------------------------------------------------------------------
// Composite recognition

CSSharedPtr<CSAgent> const& CSEngine::bindComponentAgent(int id, CSScenario const& model, double confidence,
                                                         CSSharedPtr<CSTimeStamp> const& start,
                                                         CSSharedPtr<CSTimeStamp> const& end)
{
    // Gives the agent of record id the record's confidence, interval and model name, so that a
    // composite's constraints can read a component like any other object. There is one agent per
    // record, shared by all candidates and records that refer to it: binding it again changes what
    // they all see. The returned reference points into m_componentAgents and lasts until that
    // entry is erased.
    int const frame = currentFrame();
    CSSharedPtr<CSAgent> const& agent = m_componentAgents[getComponent(id)];
    // Bound already to the same state of the record (a record that is not
    // prolonged keeps its stamps): the values it holds are those it would be
    // given again. Only the frame of its last binding stays older, and
    // nothing reads that of a component agent.
    ComponentBinding const now{confidence, start.get(), end.get(), &model, agent.get()};
    // Stamps, model and agent are compared by address, not by content. That suffices because
    // prolonging a record gives it another stamp pointer, and the confidence is compared by value.
    auto bound = m_componentBindings.find(id);
    if (bound != m_componentBindings.end() && bound->second.confidence == now.confidence &&
        bound->second.start == now.start &&
        bound->second.end == now.end && bound->second.model == now.model && bound->second.agent == now.agent)
        return agent;
    if (bound == m_componentBindings.end())
        m_componentBindings.emplace(id, now);
    else
        bound->second = now;
    agent->m_confidence = confidence;
    agent->set("Interval", std::make_shared<CSInterval>(start, end), frame);
    agent->setFrameID(frame);
    agent->set("Name", std::make_shared<CSString>(model.m_scenarioName), frame);
    return agent;
}

void CSEngine::spawnCandidates(CSSharedPtr<CSScenarioInstance> const& instance, int id,
                               CSSharedPtr<CSTimeStamp> const& start, CandidateTable& triggered)
{
    // For each composite that m_modelTree lists under the recognised model, makes a candidate in
    // which this record fills the matching components and hands its objects on to the composite's
    // roles. A model without an entry in the tree triggers nothing.
    if (m_allScenarios == nullptr)
        return;
    CSScenario const& model = *instance->m_model;
    auto tree = m_allScenarios->m_modelTree.find(model.m_scenarioName);
    if (tree == m_allScenarios->m_modelTree.end())
        return;
    bool const primitive = model.m_kind == "PrimitiveState";

    for (CSSharedPtr<CSScenario> const& composite : tree->second) {
        auto candidate = std::make_shared<CSScenarioInstance>();
        candidate->m_model = composite;
        candidate->m_start = m_currentTime;
        candidate->m_end = m_currentTime;
        for (std::size_t c = 0; c < composite->m_components.size(); ++c) {
            CComponent const& component = *composite->m_components[c];
            if (component.m_modelName != model.m_scenarioName)
                continue;
            // A primitive state does not fill the component at m_firstComponentIndex; that one is
            // left open, and createComplexEvent looks for it among the stored records. A composite
            // record may fill either place.
            if (primitive && static_cast<int>(c) == composite->m_firstComponentIndex)
                continue;
            // id and start belong to the stored record, which may be an older one just prolonged,
            // so the interval runs from its real beginning and not from the present frame.
            candidate->m_roles[component.m_code] =
                bindComponentAgent(id, model, instance->m_confidence, start, instance->m_end);
            // Arguments match the model's roles by position. If the model has role 0 = p and role
            // 1 = z, and the component's arguments are (person, zone), the object in p goes to the
            // candidate's role person and the one in z to zone.
            for (std::size_t p = 0; p < component.m_arguments.size(); ++p) {
                auto role = model.m_roles.find(static_cast<int>(p));
                if (role == model.m_roles.end())
                    continue;
                auto agent = instance->m_roles.find(role->second);
                if (agent != instance->m_roles.end())
                    candidate->m_roles[component.m_arguments[p]] = agent->second;
            }
        }
        triggered[composite->m_scenarioName].push_back(candidate);
    }
}

void CSEngine::createComplexEvent(CandidateTable& complete, CandidateTable candidates)
{
    std::vector<CSSharedPtr<CSScenarioInstance>> pending;
    for (auto const& entry : candidates)
        for (CSSharedPtr<CSScenarioInstance> const& candidate : entry.second) {
            // Only a two-component model with a search component needs a partner from the records.
            // Other candidates go on unchanged to be checked; a pending one may yield several
            // completed candidates, one for each fitting record, or none.
            int const search = candidate->m_model->m_firstComponentIndex;
            if (search < 0 || candidate->m_model->m_components.size() != 2)
                complete[entry.first].push_back(candidate);
            else
                pending.push_back(candidate);
        }
    if (pending.empty())
        return;

    if (m_indexValid) {
        // The records of the search models, in list order, before the first
        // record older than the search window; each is tried with the
        // pending candidates (in their order) that search its model.
        std::vector<CSScenario const*> searched;
        // Runs parallel to searched: entry g holds the pending candidates that look for the model
        // searched[g].
        std::vector<std::vector<CSSharedPtr<CSScenarioInstance>>> pendingBySearched;
        for (CSSharedPtr<CSScenarioInstance> const& candidate : pending) {
            CSScenario const& model = *candidate->m_model;
            auto named = m_modelByName.find(
                model.m_components[static_cast<std::size_t>(model.m_firstComponentIndex)]->m_modelName);
            if (named == m_modelByName.end())
                continue; // no record of that model
            auto known = std::find(searched.begin(), searched.end(), named->second);
            if (known == searched.end()) {
                searched.push_back(named->second);
                pendingBySearched.emplace_back();
                known = searched.end() - 1;
            }
            pendingBySearched[static_cast<std::size_t>(known - searched.begin())].push_back(candidate);
        }
        //
        // A record and a candidate are paired only when the first role that
        // the record passes on is empty on either side or holds the same
        // object on both: completeOne rejects every other pair at that role
        // without doing anything, so the outcome is the same, without trying
        // every record with every candidate.
        struct Visit {
            // The record's place in the list and the candidate's place in its group, kept so that
            // the order of trials can be restored after the pairs were gathered group by group.
            std::size_t position;
            std::size_t candidate;
            CSScenarioInstance* record;
            std::size_t group;
        };
        std::vector<Visit> visits;
        for (std::size_t g = 0; g < searched.size(); ++g) {
            CSScenario const& recordModel = *searched[g];
            std::vector<CSSharedPtr<CSScenarioInstance>> const& candidates = pendingBySearched[g];
            std::vector<IndexedRecord const*> records;
            for (IndexedRecord const& entry : m_recordsByModel[searched[g]])
                if (entry.position < m_firstOldPosition)
                    records.push_back(&entry);
            // Per role of the records: the records by the identifier of the
            // object in it, and those that leave it empty, in list order.
            struct ByRole {
                std::unordered_map<int, std::vector<std::size_t>> byIdentifier;
                std::vector<std::size_t> empty;
            };
            // Filled on first use of a role and then shared by the group's candidates, so the
            // records are sorted by identifier once per role and not once per candidate.
            std::map<std::string, ByRole> byRole;
            std::vector<std::size_t> all(records.size());
            for (std::size_t i = 0; i < records.size(); ++i)
                all[i] = i;
            std::vector<std::size_t> paired;
            for (std::size_t j = 0; j < candidates.size(); ++j) {
                CSScenario const& model = *candidates[j]->m_model;
                CComponent const& search = *model.m_components[static_cast<std::size_t>(model.m_firstComponentIndex)];
                std::string const* recordRole = nullptr;
                CSAgent const* held = nullptr;
                // Finds the first role that has an argument in the search component, and the
                // object the candidate already holds there. The loop ends at that role in any
                // case: if the candidate leaves it empty, held stays null and all records are
                // tried.
                for (auto const& position : recordModel.m_roles) {
                    if (position.first < 0 || position.first >= static_cast<int>(search.m_arguments.size()))
                        continue;
                    recordRole = &position.second;
                    auto inCandidate =
                        candidates[j]->m_roles.find(search.m_arguments[static_cast<std::size_t>(position.first)]);
                    if (inCandidate != candidates[j]->m_roles.end() && inCandidate->second)
                        held = inCandidate->second.get();
                    break;
                }
                std::vector<std::size_t> const* chosen = &all;
                if (held != nullptr) {
                    auto known = byRole.find(*recordRole);
                    if (known == byRole.end()) {
                        known = byRole.emplace(*recordRole, ByRole()).first;
                        for (std::size_t i = 0; i < records.size(); ++i) {
                            auto agent = records[i]->record->m_roles.find(*recordRole);
                            if (agent == records[i]->record->m_roles.end() || !agent->second)
                                known->second.empty.push_back(i);
                            else
                                known->second.byIdentifier[identifierOf(*agent->second)].push_back(i);
                        }
                    }
                    paired.clear();
                    auto same = known->second.byIdentifier.find(identifierOf(*held));
                    // Both lists are in ascending order, and merging keeps them so: matches {0, 4}
                    // and empty {2} give {0, 2, 4}.
                    if (same != known->second.byIdentifier.end())
                        std::merge(same->second.begin(), same->second.end(), known->second.empty.begin(),
                                   known->second.empty.end(), std::back_inserter(paired));
                    else
                        paired = known->second.empty;
                    chosen = &paired;
                }
                for (std::size_t i : *chosen)
                    visits.push_back(Visit{records[i]->position, j, records[i]->record, g});
            }
        }
        // Brings the pairs into the order of the plain search below: records by list position,
        // then candidates in their order. This order decides which completed candidate is checked
        // first, and so the ids of new records. A position belongs to one record of one group, so
        // no two pairs compare equal and an unstable sort is enough.
        std::sort(visits.begin(), visits.end(), [](Visit const& a, Visit const& b) {
            return a.position != b.position ? a.position < b.position : a.candidate < b.candidate;
        });
        for (Visit const& visit : visits)
            completeOne(*visit.record, pendingBySearched[visit.group][visit.candidate], complete);
        return;
    }

    double const window = m_constTimeSearch * 1000.0;
    // Taken when the index is off: every pending candidate is tried with each record inside the
    // window, and completeOne sorts out those of other models.
    for (CSSharedPtr<CSScenarioInstance> const& record : m_recognisedScenarios) {
        if (static_cast<double>(ageInMilliseconds(*record->m_end)) > window)
            break;
        completeWith(*record, pending, complete);
    }
}

void CSEngine::completeWith(CSScenarioInstance const& record,
                            std::vector<CSSharedPtr<CSScenarioInstance>> const& pending, CandidateTable& complete)
{
    for (CSSharedPtr<CSScenarioInstance> const& pendingCandidate : pending)
        completeOne(record, pendingCandidate, complete);
}

void CSEngine::completeOne(CSScenarioInstance const& record, CSSharedPtr<CSScenarioInstance> const& pendingCandidate,
                           CandidateTable& complete)
{
    CSScenario const& recordModel = *record.m_model;
    {
        CSScenario const& model = *pendingCandidate->m_model;
        // With exactly two components the triggering one has the other index, 1 - u.
        // createComplexEvent lets no other model reach this point.
        int const u = model.m_firstComponentIndex;
        CComponent const& search = *model.m_components[static_cast<std::size_t>(u)];
        CComponent const& trigger = *model.m_components[static_cast<std::size_t>(1 - u)];
        if (recordModel.m_scenarioName != search.m_modelName)
            return;

        // The very record that triggered the candidate cannot complete it.
        auto triggering = pendingCandidate->m_roles.find(trigger.m_code);
        // Matters when both components name the same model: the triggering record is in the list
        // too and would otherwise count as its own partner.
        if (triggering != pendingCandidate->m_roles.end() && triggering->second &&
            triggering->second->m_id == record.m_id)
            return;

        // The roles the record passes on, checked against the candidate's
        // before any copy is made.
        std::map<std::string, CSSharedPtr<CSAgent>> const& held = pendingCandidate->m_roles;
        // Holds pointers into the record and the model, both unchanged until the copy below, so a
        // rejected pair costs no copy of the role map.
        std::vector<std::pair<std::string const*, CSSharedPtr<CSAgent> const*>> added;
        bool rejected = false;
        for (auto const& position : recordModel.m_roles) {
            if (position.first < 0 || position.first >= static_cast<int>(search.m_arguments.size()))
                continue;
            auto passed = record.m_roles.find(position.second);
            if (passed == record.m_roles.end() || !passed->second)
                continue; // a role the record does not fill passes nothing on
            std::string const& name = search.m_arguments[static_cast<std::size_t>(position.first)];
            CSAgent const* present = nullptr;
            auto inCandidate = held.find(name);
            if (inCandidate != held.end() && inCandidate->second)
                present = inCandidate->second.get();
            // One role name may occur twice among the search arguments. The object added for its
            // first occurrence then counts as present, and the second must have the same
            // identifier.
            for (auto const& entry : added)
                if (*entry.first == name)
                    present = entry.second->get();
            if (present == nullptr)
                added.emplace_back(&name, &passed->second);
            else if (identifierOf(*present) != identifierOf(*passed->second)) {
                rejected = true;
                break;
            }
        }
        if (rejected)
            return;

        // Distinct agents: no role but a component's holds an object that
        // another role holds too (the same external identifier and kind). A
        // component agent stands for a record, never for the same object as
        // a person or a zone, whatever its identifier.
        std::vector<CSAgent const*> agents;
        // The check covers the candidate's objects together with those the record would add,
        // because either side may bring in the duplicate.
        for (auto const& role : held)
            if (role.second)
                agents.push_back(role.second.get());
        for (auto const& entry : added)
            agents.push_back(entry.second->get());
        for (std::size_t i = 0; i < agents.size() && !rejected; ++i) {
            if (agents[i]->m_className == "Component")
                continue;
            // m_constant is part of the comparison because the two kinds are numbered separately:
            // a mobile object 3 and a constant object 3 are different things.
            for (std::size_t j = 0; j < agents.size(); ++j)
                if (j != i && agents[j]->m_className != "Component" && agents[j]->m_id == agents[i]->m_id &&
                    agents[j]->m_constant == agents[i]->m_constant) {
                    rejected = true;
                    break;
                }
        }
        if (rejected)
            return;

        // The pending candidate itself stays as it was, so that it can be completed with further
        // records, each giving a candidate of its own.
        auto candidate = std::make_shared<CSScenarioInstance>(*pendingCandidate);
        candidate->m_end = pendingCandidate->m_end;
        std::map<std::string, CSSharedPtr<CSAgent>>& roles = candidate->m_roles;
        for (auto const& entry : added)
            roles[*entry.first] = *entry.second;
        // Binding the record under the search component's code also brings its confidence into the
        // product that isConfident forms.
        roles[search.m_code] =
            bindComponentAgent(record.m_id, recordModel, record.m_confidence, record.m_start, record.m_end);
        complete[model.m_scenarioName].push_back(candidate);
    }
}

void CSEngine::recogniseComplexEvent(CandidateTable candidates, CandidateTable& triggered)
{
    // Checks each completed candidate and records the accepted ones. What they trigger goes into a
    // table of its own, which infer() works through in its next pass, after the list has been
    // sorted again.
    for (auto const& entry : candidates)
        for (CSSharedPtr<CSScenarioInstance> candidate : entry.second) {
            if (candidate->m_model->m_kind == "PrimitiveState")
                continue;
            ++m_candidatesChecked;
            if (!candidate->recognisePrimitiveState() || !isConfident(candidate))
                continue;
            CSSharedPtr<CSTimeStamp> start;
            // The candidate is handed over without a copy, unlike in recogniseModel: it is bound
            // once and not used for another combination. If an older record was prolonged instead,
            // the candidate still serves below for its roles, confidence and end.
            int const id = addRecognisedEvent(candidate, start);
            spawnCandidates(candidate, id, start, triggered);
        }
}
