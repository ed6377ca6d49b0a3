#pragma once

#include "monitoring/MonitoringProfile.h"
#include "monitoring/TOccurrences.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <string>
#include <vector>

// Run summaries: each actor's "URGENT" events are collected frame by frame;
// the actor's trigger event has its page written from the events that the
// template's scenarios keep, and a run in which no actor triggered ends with
// one page of everything collected. The template "templateEvents.txt" holds
// reference rows, then "-ExpectedActivities" with activity:count rows, then
// "-ScenarioActivities" with scenario:activity,activity, rows.

using EventsById = std::map<int, QSharedPointer<vyrDataEvent>>;
using ActorSummary = std::map<std::string, TOccurrences>;
using SummaryTable = std::map<int, ActorSummary>;

// Events collected per actor and event identifier, for actors whose page is
// not written yet.
extern std::map<int, EventsById> g_listOfEventsToSummarize;
// Actors whose trigger event was seen, in that order.
extern std::vector<int> g_summarizedActors;

// The template path: configDir + "/EventSummary/templateEvents.txt".
std::string eventSummaryTemplatePath(const std::string& configDir);
// The summary folder: pathSetting when not empty, used as it is, else
// configDir + "/EventSummary/".
std::string eventSummaryFolder(const std::string& configDir, const std::string& pathSetting);
// The page prefix: the summary folder, "Patient_", the run stamp and
// "_sum.html". Pages are named after it; no file carries the prefix alone.
std::string eventSummaryPagePrefix(const std::string& configDir, const std::string& pathSetting,
                                   const std::string& runStamp);

// Reads the template at path into the three tables, adding to what they
// hold. Echoes every row. False, with a message, when the file cannot be
// opened (the tables are then left as they were).
bool loadReferenceParameters(std::string path, std::map<std::string, std::string>& scenarios,
                             std::map<std::string, std::string>& references, std::map<std::string, int>& expected);
// Each scenario's activity names: the names followed by "," in its text,
// without surrounding blanks. Scenarios without a name get no entry.
std::map<std::string, std::vector<std::string>>
convertStringIntoScenarioActivity(std::map<std::string, std::string> scenarios);

// The summary table of the events, each under its involved actor.
SummaryTable generateEventSummary(std::list<QSharedPointer<vyrDataEvent>> events);
// The same over events by identifier, with traces.
SummaryTable generateEventSummary(EventsById events);
// One entry: every actor's figures folded under the smallest identifier (0
// for an empty table).
SummaryTable mergeEventSummary(SummaryTable summaries);
// Per expected activity, observed frequency minus expected count, where they
// differ.
std::map<std::string, int> computeMissedActivities(ActorSummary summary, std::map<std::string, int> expected);
// scenario + "_Omission": sum of the differences of 0 or less, scenario +
// "_Repetition": sum of the positive ones, of the activities whose name
// the scenario's text contains.
std::map<std::string, int> computeScenarioActivityAttributeDivergence(std::map<std::string, int> missed,
                                                                      std::map<std::string, std::string> scenarios);
// The events of one actor that lie in the window of the first or second
// scenario's closing event and are listed by that scenario, once per listing.
std::list<QSharedPointer<vyrDataEvent>> removeEventNotInSummaryTemplate(std::string templatePath, EventsById events);

// Adds each event's duration to its actor's total.
void computeActorEventTime(std::list<QSharedPointer<vyrDataEvent>> events, std::map<int, double>& totals);
void computeActorEventTime(EventsById events, std::map<int, double>& totals);
// Removes from summaries the actors whose total is at most the threshold.
void removeEventActorsLowEventTotalTime(std::map<int, double>& totals, double threshold, SummaryTable& summaries);

// The per-frame step in the program's form (its profile's forms.frame).
void manageEventSummary(std::list<QSharedPointer<vyrDataEvent>> events, std::string templatePath,
                        std::string pagePrefix, std::string triggerEventName, const EventSummaryForms& forms);
// The end-of-run step in the program's form (its profile's forms.run).
void mergeAndSummarizeRemainingEvents(std::string templatePath, std::string pagePrefix,
                                      const EventSummaryForms& forms);
