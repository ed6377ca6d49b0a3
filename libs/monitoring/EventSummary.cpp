/*
 * Collects urgent events per actor and writes HTML pages that count them, add up their durations
 * and keep their shortest latency. manageEventSummary() files each event under its actor in
 * g_listOfEventsToSummarize; when the trigger event arrives, produceActorPage() filters the
 * collection through the template, writes the page and moves the actor to g_summarizedActors. If
 * no actor got that far, mergeAndSummarizeRemainingEvents() joins all that was collected into one
 * page, so it belongs after the last call of manageEventSummary(). Both globals are used without a
 * lock, so these calls must not overlap.
 */
#include "monitoring/EventSummary.h"

#include "monitoring/EventSummaryPages.h"
#include "monitoring/StampText.h"

#include <QString>

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

// Actor identifier, then event identifier. Holds the events of actors whose trigger has not yet
// been dealt with.
std::map<int, EventsById> g_listOfEventsToSummarize;
// Actors that are finished, with or without a page. Their later events are ignored, and one entry
// is enough to suppress the merged page at the end of the run.
std::vector<int> g_summarizedActors;

namespace {

// These rows separate the template's three sections: references, expected activities, scenario
// activities. A row must equal the marker exactly to end a section.
const char ExpectedMarker[] = "-ExpectedActivities";
const char ScenarioMarker[] = "-ScenarioActivities";

std::string lowerCase(std::string text)
{
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The trace line of one collected event, without its leading text.
void printEventLine(int key, const vyrDataEvent& event)
{
    std::cout << "ListEvID:" << key << event.getKIVId() << "," << event.getKIVName() << ","
              << eventStampText(event.getKIVBegin()) << "," << eventStampText(event.getKIVEnd()) << "\n";
}

qint64 beginMs(const vyrDataEvent& event)
{
    return event.getKIVBegin().getDateTime().toMSecsSinceEpoch();
}

qint64 endMs(const vyrDataEvent& event)
{
    return event.getKIVEnd().getDateTime().toMSecsSinceEpoch();
}

// Keeps the events of one scenario's list that lie in its closing event's
// window, once per listing.
void keepScenarioEvents(const std::vector<std::string>& list, const EventsById& events, const vyrDataEvent& closing,
                        std::list<QSharedPointer<vyrDataEvent>>& kept)
{
    // The kept events follow the order of the scenario's list, not of time; under one name they
    // come in identifier order.
    for (const std::string& entry : list) {
        for (const auto& keyed : events) {
            const vyrDataEvent& event = *keyed.second;
            const std::string name = event.getKIVName();
            std::cout << "\n" << name << "\n";
            // The whole name must match, including case, unlike the search for the closing event,
            // which accepts the scenario's name anywhere in the event's name.
            if (name != entry) {
                std::cout << "\nNot found on Scenario list\n";
                continue;
            }
            std::cout << "\n" << name << "," << beginMs(event) << "\n" << name << "," << endMs(event) << "\n"
                      << closing.getKIVName() << "," << endMs(closing);
            // Both bounds are inclusive. With a closing event from 1000 to 9000, an event from
            // 1000 to 9000 is kept and one from 900 to 5000 is not.
            if (beginMs(event) >= beginMs(closing) && endMs(event) <= endMs(closing)) {
                kept.push_back(keyed.second);
                std::cout << "\nTrue\n";
            } else {
                std::cout << "\nFalse\n";
            }
        }
    }
}

// The template filter; templateRead tells whether the template could be read.
std::list<QSharedPointer<vyrDataEvent>> filterByTemplate(const std::string& templatePath, const EventsById& events,
                                                         bool& templateRead)
{
    // Only the scenarios decide what is kept; the references and expected counts are loaded
    // because the reader fills all three.
    std::map<std::string, std::string> scenarios, references;
    std::map<std::string, int> expected;
    templateRead = loadReferenceParameters(templatePath, scenarios, references, expected);
    const auto lists = convertStringIntoScenarioActivity(scenarios);

    // The map is sorted, so first and second mean the order of the scenario names, not of the
    // template's rows. Any further scenario is not used by this filter.
    auto scenario = lists.begin();
    const auto first = scenario;
    // Stepping past end() would be undefined, so the second scenario exists only if the first
    // does.
    const auto second = first == lists.end() ? lists.end() : std::next(first);
    const std::string firstName = first != lists.end() ? first->first : std::string();
    const std::string secondName = second != lists.end() ? second->first : std::string();
    if (first != lists.end())
        std::cout << "l_NameSC1End:" << firstName << "\n";
    if (second != lists.end())
        std::cout << "l_NameSC2End:" << secondName << "\n";

    const vyrDataEvent* firstClosing = nullptr;
    const vyrDataEvent* secondClosing = nullptr;
    // Goes through the events by identifier and takes the first match for each scenario. An event
    // taken for the first scenario is not tested for the second.
    for (const auto& keyed : events) {
        const std::string name = keyed.second->getKIVName();
        if (!firstClosing && name.find(firstName) != std::string::npos)
            firstClosing = keyed.second.data();
        else if (!secondClosing && name.find(secondName) != std::string::npos)
            secondClosing = keyed.second.data();
        if (firstClosing && secondClosing)
            break;
    }
    std::cout << "Out of loop";

    std::map<std::string, std::list<QSharedPointer<vyrDataEvent>>> keptPerScenario;
    // The test against end() is needed as well, because the search above runs even when the
    // template has fewer than two scenarios.
    if (firstClosing && first != lists.end())
        keepScenarioEvents(first->second, events, *firstClosing, keptPerScenario[firstName]);
    else if (!firstClosing)
        std::cout << "No scenario 01 found";
    if (secondClosing && second != lists.end())
        keepScenarioEvents(second->second, events, *secondClosing, keptPerScenario[secondName]);

    std::list<QSharedPointer<vyrDataEvent>> kept;
    for (auto& entry : keptPerScenario) {
        std::cout << "\n" << entry.first << "\n";
        // Moves the list nodes without copying them. An event kept by both scenarios is then in
        // the result twice and counts twice in the summary.
        kept.splice(kept.end(), entry.second);
    }
    return kept;
}

// An actor's trigger event arrived: its page is written from what the
// template keeps of its events. Without a readable template nothing is
// decided: the events stay collected and a later report of the trigger
// tries again.
void produceActorPage(bool traced, int actor, const std::string& templatePath, const std::string& pagePrefix)
{
    // A copy of the map that shares the events, so it does not depend on the entry erased at the
    // end.
    const EventsById collected = g_listOfEventsToSummarize[actor];
    if (traced) {
        for (const auto& keyed : collected) {
            std::cout << " - Events to sort and add to Summaries";
            printEventLine(keyed.first, *keyed.second);
        }
    }
    bool templateRead = false;
    const auto kept = filterByTemplate(templatePath, collected, templateRead);
    if (!templateRead) {
        std::cout << "\nNo summary for actor " << actor << ": its events are kept until the template " << templatePath
                  << " can be read\n";
        return;
    }
    // An actor with nothing left after filtering gets no page but still counts as finished below,
    // so its trigger is not tried again.
    if (kept.empty()) {
        if (traced)
            std::cout << "\n No events left to write a summary after template filtering\n";
    } else {
        SummaryTable summaries = generateEventSummary(kept);
        const bool written =
            writeEventSummaryIntoHTMLFile(summaries, templatePath, pagePrefix + std::to_string(actor) + ".html");
        // A page that could not be written leaves the actor's events
        // collected: a later report of the trigger, or the end of the run,
        // writes them.
        if (!written)
            return;
        if (traced)
            std::cout << "\n A summary has been written\n";
    }
    // The two steps belong together: the first makes manageEventSummary() skip the actor's later
    // events, the second releases those already collected.
    g_summarizedActors.push_back(actor);
    g_listOfEventsToSummarize.erase(actor);
}

void addEvent(SummaryTable& table, const vyrDataEvent& event)
{
    // Creates the actor's empty summary on first use. Events of one name share an entry: latencies
    // 4, 2 and 7 with durations 3, 5 and 1 give frequency 3, duration 9 and latency 2.
    ActorSummary& summary = table[event.getInvolvedActorId()];
    const std::string name = event.getKIVName();
    auto found = summary.find(name);
    if (found == summary.end()) {
        found = summary.emplace(name, TOccurrences()).first;
        // The first event's latency is taken as it is; comparing it with the initial value could
        // keep a minimum that no event had.
        found->second.latency = event.getKIVLatency();
    } else if (found->second.latency > event.getKIVLatency()) {
        found->second.latency = event.getKIVLatency();
    }
    found->second.frequency += 1;
    found->second.duration += event.getKIVDuration();
}

} // namespace


std::string eventSummaryTemplatePath(const std::string& configDir)
{
    return configDir + "/EventSummary/" + "templateEvents.txt";
}

std::string eventSummaryFolder(const std::string& configDir, const std::string& pathSetting)
{
    // A non-empty setting is used as written, and eventSummaryPagePrefix() adds no separator, so
    // the setting has to end with its own.
    return pathSetting.empty() ? configDir + "/EventSummary/" : pathSetting;
}

std::string eventSummaryPagePrefix(const std::string& configDir, const std::string& pathSetting,
                                   const std::string& runStamp)
{
    // The page writers append the actor and a suffix to the prefix they are given. With this one,
    // run stamp R and actor 3, an actor's page is named "Patient_R_sum.html3.html".
    return eventSummaryFolder(configDir, pathSetting) + "Patient_" + runStamp + "_sum.html";
}

bool loadReferenceParameters(std::string path, std::map<std::string, std::string>& scenarios,
                             std::map<std::string, std::string>& references, std::map<std::string, int>& expected)
{
    // The three sections are read in a fixed order by three loops over one stream. If the file
    // cannot be opened, the caller's maps stay as they were.
    std::ifstream in(path);
    if (!in.is_open()) {
        std::cout << "\n loadEventReferenceParameters: It was not possible to open the template file: " << path
                  << "\n";
        return false;
    }
    // Rows are read into a buffer of this size: a longer row stops the
    // reading after its first characters.
    char buffer[256];
    std::string row;
    // Reads and echoes one row, leaves it in `row` for the loop conditions and returns the
    // position of its first colon, or npos. Later colons stay in the value, so "A:B:C" gives the
    // key "A" and the value "B:C".
    auto readRow = [&]() {
        buffer[0] = '\0';
        in.getline(buffer, sizeof buffer);
        row = buffer;
        std::cout << row << "\n";
        return row.find(':');
    };
    // The marker row is read inside the loop as well: having no colon it is stored nowhere, and
    // the condition then ends the section. A key that occurs twice keeps its last value.
    while (in.good() && row != ExpectedMarker) {
        const std::size_t colon = readRow();
        if (colon == std::string::npos)
            std::cout << "\n loadEventReferenceParameters: It was not possible to recognize the template row format";
        else
            references[row.substr(0, colon)] = row.substr(colon + 1);
    }
    while (in.good() && row != ScenarioMarker) {
        const std::size_t colon = readRow();
        if (colon == std::string::npos) {
            std::cout << "\n loadEventReferenceParameters: It was not possible to recognize the ExpectedActivities "
                         "entry";
        } else {
            // Remains 0 when no number follows the colon, so the activity is then expected zero
            // times.
            int count = 0;
            std::istringstream(row.substr(colon + 1)) >> count;
            expected[row.substr(0, colon)] = count;
        }
    }
    while (in.good()) {
        const std::size_t colon = readRow();
        if (colon == std::string::npos)
            std::cout << "\n loadEventReferenceParameters: It was not possible to recognize the ScenarioActivities "
                         "entry";
        else
            scenarios[row.substr(0, colon)] = row.substr(colon + 1);
    }
    // True means that the file could be opened, not that every section was found; without the
    // markers the later maps gain nothing.
    return true;
}

std::map<std::string, std::vector<std::string>>
convertStringIntoScenarioActivity(std::map<std::string, std::string> scenarios)
{
    std::map<std::string, std::vector<std::string>> lists;
    for (const auto& scenario : scenarios) {
        std::vector<std::string> names;
        std::string remainder = scenario.second;
        // A name counts only when a comma follows it: "Eat, Drink," gives "Eat" and "Drink", while
        // "Eat, Drink" gives just "Eat". The spaces around a name are trimmed.
        while (remainder.size() > 2) {
            const std::size_t comma = remainder.find(',');
            if (comma == std::string::npos)
                break;
            names.push_back(QString::fromStdString(remainder.substr(0, comma)).trimmed().toStdString());
            // At most one character follows this comma, which is taken as the end of the list.
            if (remainder.size() - comma <= 2)
                break;
            remainder = remainder.substr(comma + 1);
            std::cout << "\n" << remainder << "\n";
        }
        // A scenario without names is left out altogether, so filterByTemplate() does not count it
        // as its first or second.
        if (!names.empty())
            lists[scenario.first] = names;
    }
    std::cout << "\nTesting Scenario Splitting\n";
    for (const auto& list : lists) {
        std::cout << list.first << "\n";
        for (const std::string& name : list.second)
            std::cout << name << "\n";
    }
    return lists;
}

SummaryTable generateEventSummary(std::list<QSharedPointer<vyrDataEvent>> events)
{
    SummaryTable table;
    for (const auto& event : events)
        addEvent(table, *event);
    return table;
}

SummaryTable generateEventSummary(EventsById events)
{
    std::cout << "MAP generateEventSummary\n";
    SummaryTable table;
    for (const auto& keyed : events) {
        const vyrDataEvent& event = *keyed.second;
        const int actor = event.getInvolvedActorId();
        const std::string name = event.getKIVName();
        std::cout << "\n" << actor << "\n";
        // The look-up serves the trace only. addEvent() creates missing entries itself, so both
        // branches add the event the same way, and the table equals the one built from a list of
        // the same events.
        const auto found = table.find(actor);
        if (found != table.end()) {
            std::cout << "\nId found\n";
            std::cout << (found->second.count(name) ? "\nSummary found\n" : "\nSummary not found\n");
            addEvent(table, event);
        } else {
            std::cout << "\nId not found, creating\n";
            addEvent(table, event);
            std::cout << "\n EventAdded:" << name << ":" << actor << "\n";
        }
        std::cout << "\n Event Updated:" << name << ":" << actor << "\n";
    }
    return table;
}

SummaryTable mergeEventSummary(SummaryTable summaries)
{
    // The merged entry goes under the lowest actor identifier, or under 0 with an empty summary
    // when there is nothing to merge. If actors 3 and 5 have an activity 2 and 1 times, the result
    // is actor 3 with frequency 3.
    const int actor = summaries.empty() ? 0 : summaries.begin()->first;
    ActorSummary merged;
    for (const auto& summary : summaries) {
        for (const auto& named : summary.second) {
            const auto found = merged.find(named.first);
            if (found == merged.end()) {
                std::cout << "First addition: " << named.first << "\n";
                // Copies the first entry whole, so its latency is the starting point for the
                // minimum taken below.
                merged.emplace(named);
                continue;
            }
            std::cout << "Update: " << named.first << "\n";
            found->second.frequency += named.second.frequency;
            found->second.duration += named.second.duration;
            if (found->second.latency >= named.second.latency)
                found->second.latency = named.second.latency;
        }
    }
    return SummaryTable{{actor, merged}};
}

std::map<std::string, int> computeMissedActivities(ActorSummary summary, std::map<std::string, int> expected)
{
    // The sign tells the direction: expected 3 and seen once gives -2, seen five times gives 2,
    // and an exact match gives no entry. Activities that occurred without being expected are not
    // reported.
    std::map<std::string, int> missed;
    for (const auto& activity : expected) {
        const auto found = summary.find(activity.first);
        if (found == summary.end()) {
            // Never seen, so the full expected count is missing. An expected count of 0 still
            // makes an entry, with the value 0.
            missed[activity.first] = -activity.second;
        } else if (found->second.frequency != activity.second) {
            missed[activity.first] = found->second.frequency - activity.second;
        }
    }
    return missed;
}

std::map<std::string, int> computeScenarioActivityAttributeDivergence(std::map<std::string, int> missed,
                                                                      std::map<std::string, std::string> scenarios)
{
    std::map<std::string, int> divergence;
    for (const auto& activity : missed) {
        const int d = activity.second;
        std::cout << activity.first << "/" << d << "\n";
        for (const auto& scenario : scenarios) {
            // Searches the scenario's unsplit text, so an activity also matches where its name is
            // part of a longer one. An activity found in several scenarios counts in each of them.
            if (scenario.second.find(activity.first) == std::string::npos) {
                std::cout << "None match found\n";
                continue;
            }
            std::cout << "Match found\n";
            // With Eat at -2 and Drink at -1, both in scenario S, "S_Omission" becomes -3. A
            // difference of 0 falls here too and creates the entry without changing its sum.
            if (d <= 0) {
                divergence[scenario.first + "_Omission"] += d;
                std::cout << "Omission:" << d;
            } else {
                divergence[scenario.first + "_Repetition"] += d;
                std::cout << "Repetition:" << d;
            }
        }
    }
    return divergence;
}

std::list<QSharedPointer<vyrDataEvent>> removeEventNotInSummaryTemplate(std::string templatePath, EventsById events)
{
    bool templateRead = false;
    // The read result is not passed on, so an unreadable template and one that keeps nothing both
    // return an empty list.
    return filterByTemplate(templatePath, events, templateRead);
}

void computeActorEventTime(std::list<QSharedPointer<vyrDataEvent>> events, std::map<int, double>& totals)
{
    // Adds to what the caller's map already holds, so the map must start empty to give the totals
    // of these events alone.
    for (const auto& event : events)
        totals[event->getInvolvedActorId()] += event->getKIVDuration();
}

void computeActorEventTime(EventsById events, std::map<int, double>& totals)
{
    for (const auto& keyed : events)
        totals[keyed.second->getInvolvedActorId()] += keyed.second->getKIVDuration();
}

void removeEventActorsLowEventTotalTime(std::map<int, double>& totals, double threshold, SummaryTable& summaries)
{
    for (const auto& total : totals) {
        // An actor whose total equals the threshold is removed too. One without an entry in the
        // totals stays in the summaries.
        if (total.second <= threshold)
            summaries.erase(total.first);
    }
}

void manageEventSummary(std::list<QSharedPointer<vyrDataEvent>> events, std::string templatePath,
                        std::string pagePrefix, std::string triggerEventName, const EventSummaryForms& forms)
{
    if (events.empty())
        return;
    const bool traced = forms.frame == FrameSummaryForm::Traced;
    // Lowered once here and compared with the lowered event name below, so the case of the
    // trigger's name does not matter.
    const std::string trigger = lowerCase(triggerEventName);
    for (const auto& event : events) {
        if (!event)
            continue;
        const int actor = event->getInvolvedActorId();
        // This holds for the trigger as well: it starts a page only when it is urgent and belongs
        // to an actor with a non-negative identifier.
        if (actor < 0 || event->getKIVAlarmLevel() != "URGENT")
            continue;
        if (traced)
            std::cout << "\nSearching for Actor ID:" << actor;
        bool summarised = false;
        for (int done : g_summarizedActors) {
            if (traced)
                std::cout << "Comparing " << done << "==" << actor << std::endl;
            if (done == actor) {
                if (traced)
                    std::cout << "Already summarized actor id:" << done << std::endl;
                summarised = true;
                break;
            }
            if (traced)
                std::cout << "Continuing to search for:" << actor << std::endl;
        }
        // Only this event is passed over; the actors after it in the list
        // are still collected.
        if (summarised)
            continue;
        if (traced && !g_listOfEventsToSummarize.count(actor))
            std::cout << "No summary already recorded for this actor";
        // A later report under the same identifier replaces the earlier one, so an event counts
        // once. The trigger is stored before the page is made, because the filter looks for
        // closing events among the collected ones.
        g_listOfEventsToSummarize[actor][int(event->getKIVId())] = event;
        // This may erase the actor's collection, which is harmless to the loop because it runs
        // over the frame's list. Later events of that actor in the same list are then skipped as
        // already summarized.
        if (lowerCase(event->getKIVName()) == trigger)
            produceActorPage(traced, actor, templatePath, pagePrefix);
    }
}

void mergeAndSummarizeRemainingEvents(std::string templatePath, std::string pagePrefix,
                                      const EventSummaryForms& forms)
{
    const RunSummaryForm form = forms.run;
    const bool traced = form != RunSummaryForm::Quiet;
    // A single finished actor is enough to skip the merged page, even if others still have
    // collected events or its own events were all filtered out.
    if (!g_summarizedActors.empty()) {
        if (traced)
            std::cout << "\nSummary has already been generated\n";
        return;
    }
    if (g_listOfEventsToSummarize.empty())
        return;
    // The map is sorted, so this is the lowest actor identifier. It only names the page, which
    // covers the events of all collected actors.
    const int pageActor = g_listOfEventsToSummarize.begin()->first;
    EventsById merged = g_listOfEventsToSummarize.begin()->second;
    for (auto actor = g_listOfEventsToSummarize.begin(); actor != g_listOfEventsToSummarize.end(); ++actor) {
        if (traced) {
            std::cout << std::endl << "Actor Event List:" << actor->first << std::endl;
            for (const auto& keyed : actor->second) {
                std::cout << "\n - Events to sort and add to Summaries";
                printEventLine(keyed.first, *keyed.second);
            }
        }
        const auto next = std::next(actor);
        // The first actor's events are already in the merged map, so each pass adds those of the
        // following one. insert() keeps existing keys: if actors 3 and 5 both hold an event 12,
        // the one of actor 3 stays.
        if (next != g_listOfEventsToSummarize.end())
            merged.insert(next->second.begin(), next->second.end());
    }
    if (traced) {
        std::cout << std::endl << "Full Event List:" << merged.size() << std::endl;
        for (const auto& keyed : merged) {
            std::cout << " - Events to sort and add to Summaries";
            printEventLine(keyed.first, *keyed.second);
        }
    }
    // Summarized per actor first, then joined into one entry. The template does not filter the
    // events here; it only goes to the page writer. The collected events stay in the global map
    // afterwards.
    SummaryTable run = mergeEventSummary(generateEventSummary(merged));
    const std::string suffix = form == RunSummaryForm::TracedX ? "X.html" : "_complete.html";
    writeEventSummaryIntoHTMLFile(run, templatePath, pagePrefix + std::to_string(pageActor) + suffix);
}
