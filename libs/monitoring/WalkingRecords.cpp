/*
 * Collects the frame records and walking-test events of a run and cuts the records into one
 * sequence per attempt. Actors and feet go into process-wide maps under actor and frame time,
 * while attempt and complete-walk events wait in two further maps until the last event of a call
 * ends two seconds away from them. Due attempts are filed in mapWalkInfoE, due complete walks as
 * text in vecFullWalking. Gathering looks up an attempt's begin and end as exact keys, so event
 * and frame stamps must agree to the millisecond.
 */
#include "monitoring/WalkingRecords.h"
#include "monitoring/StampText.h"

#include <CSynchronizer.h>
#include <vyrDataActor.h>

#include <QDateTime>

#include <algorithm>
#include <iostream>
#include <sstream>

const char* const kFirstAttemptEvent = "WalkingTest_FirstAttempt_COMPLETED";
const char* const kSecondAttemptEvent = "WalkingTest_SecondAttempt_COMPLETED";
const char* const kFullWalkingEvent = "FULL_Walking";

CentroidRecords mapWalkInfoC;
FeetRecords mapWalkInfoFD;
EventRecords mapWalkInfoE;
std::map<int, QSharedPointer<vyrDataEvent>> g_listOfEventsToMeasured;
std::map<int, QSharedPointer<vyrDataEvent>> g_fullWalkingToNotify;
std::vector<std::string> vecFullWalking;

namespace
{

template <typename Record>
void setDateParts(Record& record, const CSynchronizer& stamp)
{
    record.year = stamp.getYear();
    record.month = stamp.getMonth();
    record.day = stamp.getDay();
    record.hour = stamp.getHour();
    record.minute = stamp.getMinute();
    record.second = stamp.getSecond();
    record.millisecond = stamp.getMillisecond();
}

// Traces a waiting event; true when it lies two whole seconds or more from
// the reference.
bool isDue(int key, const vyrDataEvent& event, const QDateTime& reference)
{
    std::cout << key << ":" << event.getKIVId() << ":" << event.getKIVName() << std::endl;
    // The distance counts in both directions, so an event ending after the reference can be due as
    // well. An end 1 second away gives d = 1 and waits; 2 seconds before or after gives d = 2 and
    // is due.
    long long d = event.getKIVEnd().getDateTime().secsTo(reference);
    d = d < 0 ? -d : d;
    std::cout << "\nSecsToNow:" << d << std::endl;
    if (d > 1)
        return true;
    std::cout << " - Event waiting" << std::endl;
    return false;
}

// actor,identifier,name,begin ms,begin text,end ms,end text
std::string dueEventFields(const vyrDataEvent& event)
{
    std::ostringstream text;
    text << event.getInvolvedActorId() << "," << event.getKIVId() << "," << event.getKIVName() << ","
         << event.getKIVBegin().toMSecsSinceEpoch() << "," << eventStampText(event.getKIVBegin()) << ","
         << event.getKIVEnd().toMSecsSinceEpoch() << "," << eventStampText(event.getKIVEnd());
    return text.str();
}

// The first reported object stays in the map and only its end moves on, so the begin of the first
// report is kept. The object is shared, and other holders of the pointer see the new end too.
void keepWaiting(std::map<int, QSharedPointer<vyrDataEvent>>& waiting, const QSharedPointer<vyrDataEvent>& event)
{
    std::cout << "Event found" << std::endl;
    const int key = static_cast<int>(event->getKIVId());
    auto found = waiting.find(key);
    if (found != waiting.end())
    {
        std::cout << "Update in the map " << std::endl;
        found->second->setKIVEnd(event->getKIVEnd());
    }
    else
    {
        std::cout << "Add new one in the map " << std::endl;
        waiting.emplace(key, event);
    }
}

// The identifier is the event's own. The actor is not in the record and survives only as the outer
// key of mapWalkInfoE, which is why filedAttempts copies that key into each FiledAttempt.
WalkingInfoEvent eventRecord(const vyrDataEvent& event)
{
    WalkingInfoEvent record;
    record.identifier = static_cast<int>(event.getKIVId());
    record.name = event.getKIVName();
    record.begin = event.getKIVBegin().toMSecsSinceEpoch();
    record.end = event.getKIVEnd().toMSecsSinceEpoch();
    setDateParts(record, event.getKIVBegin());
    return record;
}

// A due attempt: its record, kept for the measures under its actor and begin.
void fileAttempt(const vyrDataEvent& event)
{
    std::cout << " - Event to be measured:" << dueEventFields(event) << "\n";
    const WalkingInfoEvent record = eventRecord(event);
    // The begin is the inner key, so a second attempt of this actor with the same begin replaces
    // the earlier one.
    mapWalkInfoE[event.getInvolvedActorId()][record.begin] = record;
}

// A due complete walk: its text, kept for the result message.
void fileCompleteWalk(const vyrDataEvent& event)
{
    std::cout << " - Event to be sent:" << dueEventFields(event) << "\n";
    std::ostringstream text;
    text << event.getKIVId() << "," << event.getInvolvedActorId() << "," << event.getKIVName() << ","
         << eventStampText(event.getKIVBegin()) << "," << eventStampText(event.getKIVEnd());
    std::cout << "\n send the event: " << text.str() << std::endl;
    vecFullWalking.push_back(text.str());
}

// Builds one sequence per attempt from the nested maps. A sequence is pushed even when it is
// empty, so position i of the result belongs to position i of the attempts.
template <typename Record>
std::vector<std::vector<std::pair<std::string, std::pair<long long, Record>>>>
gatherAttempts(const std::map<int, std::map<long long, Record>>& records, const std::vector<FiledAttempt>& attempts)
{
    std::vector<std::vector<std::pair<std::string, std::pair<long long, Record>>>> result;
    for (const FiledAttempt& filed : attempts)
    {
        const WalkingInfoEvent& event = filed.event;
        std::vector<std::pair<std::string, std::pair<long long, Record>>> sequence;
        const auto own = records.find(filed.actor);
        const auto former = filed.hasFormerActor ? records.find(filed.formerActor) : own;
        // An end before the begin is turned away here; otherwise the copying loop could start
        // behind its stop position and run off the map.
        if (own != records.end() && former != records.end() && event.begin <= event.end)
        {
            const auto& ownByTime = own->second;
            const auto& formerByTime = former->second;
            const auto first = formerByTime.find(event.begin);
            const auto last = ownByTime.find(event.end);
            // With a former actor, begin 1000, end 1200, former records at 1000 and 1100 and own
            // ones at 1150 and 1200, handOver is 1150: two records come from each. Without a
            // former actor handOver equals first, so the former loop copies nothing and the second
            // copies the whole attempt.
            const auto handOver =
                filed.hasFormerActor ? ownByTime.upper_bound(event.begin) : ownByTime.find(event.begin);
            if (first != formerByTime.end() && last != ownByTime.end() && handOver != ownByTime.end())
            {
                // The former actor carries the attempt up to the actor's
                // first record after the begin.
                for (auto it = first; it != formerByTime.end() && it->first < handOver->first; ++it)
                    sequence.push_back({event.name, {it->first, it->second}});
                // Stepping past last makes the end frame inclusive; last was compared with end()
                // above, so the step is valid.
                for (auto it = handOver; it != std::next(last); ++it)
                    sequence.push_back({event.name, {it->first, it->second}});
            }
        }
        result.push_back(std::move(sequence));
    }
    return result;
}

} // namespace

void recordWalkingCentroids(const std::list<QSharedPointer<vyrDataActor>>& actors, const CSynchronizer& stamp)
{
    const long long time = stamp.toMSecsSinceEpoch();
    for (const auto& actor : actors)
    {
        WalkingInfoCentroid record;
        record.identifier = static_cast<int>(actor->getIdent());
        record.time = time;
        setDateParts(record, stamp);
        const cv::Point3f position = actor->getCurrentPosition();
        record.x = position.x;
        record.y = position.y;
        record.z = position.z;
        record.speed = actor->getSpeed();
        mapWalkInfoC[record.identifier][time] = record;
    }
}

void recordWalkingFeet(const std::map<int, std::pair<cv::Point3f, cv::Point3f>>& feet, const CSynchronizer& stamp)
{
    const long long time = stamp.toMSecsSinceEpoch();
    for (const auto& entry : feet)
    {
        WalkingInfoFeetDetection record;
        record.identifier = entry.first;
        record.time = time;
        setDateParts(record, stamp);
        record.x1 = entry.second.first.x;
        record.y1 = entry.second.first.y;
        record.z1 = entry.second.first.z;
        record.x2 = entry.second.second.x;
        record.y2 = entry.second.second.y;
        record.z2 = entry.second.second.z;
        mapWalkInfoFD[entry.first][time] = record;
    }
}

// Waiting events are updated before the due checks, so an event reported again in this call is
// judged by its new end. An empty list returns at once: it offers no reference, and the waiting
// events stay as they are.
void manageWalkingTest(std::list<QSharedPointer<vyrDataEvent>> events)
{
    if (events.empty())
        return;
    std::cout << "\nChecking event for Network Communication\n";

    QDateTime reference;
    for (const auto& event : events)
    {
        // Set for each event whatever its name, so the last of the list decides. Waiting is thus
        // measured in event time, not by the clock.
        reference = event->getKIVEnd().getDateTime();
        const std::string name = event->getKIVName();
        if (name == kFirstAttemptEvent || name == kSecondAttemptEvent)
            keepWaiting(g_listOfEventsToMeasured, event);
        else if (name == kFullWalkingEvent)
            keepWaiting(g_fullWalkingToNotify, event);
    }

    std::cout << "\nNumber of Events found for Notification: " << g_listOfEventsToMeasured.size() << std::endl;
    std::cout << "\nChecking frames for a match\n";
    // Due keys are collected and erased after the loops, since erasing the current entry would
    // invalidate the iterator the range-based for still has to advance.
    std::vector<int> measured;
    for (const auto& entry : g_listOfEventsToMeasured)
    {
        if (!isDue(entry.first, *entry.second, reference))
            continue;
        fileAttempt(*entry.second);
        measured.push_back(entry.first);
    }

    // Has to run before the complete walks are sent, so that two waiting identifiers for the same
    // span yield one text in vecFullWalking.
    removeRedundantEvents();

    std::vector<int> sent;
    for (const auto& entry : g_fullWalkingToNotify)
    {
        if (!isDue(entry.first, *entry.second, reference))
            continue;
        fileCompleteWalk(*entry.second);
        sent.push_back(entry.first);
    }

    for (int key : measured)
        g_listOfEventsToMeasured.erase(key);
    for (int key : sent)
        g_fullWalkingToNotify.erase(key);
    std::cout << std::endl << "Number of Events waiting:" << g_listOfEventsToMeasured.size() << std::endl;
}

// Keeps the order of manageWalkingTest (attempts, duplicates, complete walks) but leaves out the
// due check. Both maps end up empty, so a second call returns at once.
void fileWaitingWalkingEvents()
{
    if (g_listOfEventsToMeasured.empty() && g_fullWalkingToNotify.empty())
        return;
    std::cout << "\nEnd of the run: filing the waiting events\n";
    for (const auto& entry : g_listOfEventsToMeasured)
        fileAttempt(*entry.second);
    g_listOfEventsToMeasured.clear();
    removeRedundantEvents();
    for (const auto& entry : g_fullWalkingToNotify)
        fileCompleteWalk(*entry.second);
    g_fullWalkingToNotify.clear();
}

// Compares each entry with the later ones; as the map is ordered by identifier, the lowest
// identifier of equal walks stays. The inner scan ends at the first differing name.
void removeRedundantEvents()
{
    for (auto i = g_fullWalkingToNotify.begin(); i != g_fullWalkingToNotify.end(); ++i)
    {
        auto scanned = std::next(i);
        while (scanned != g_fullWalkingToNotify.end())
        {
            if (scanned->second->getKIVName() != i->second->getKIVName())
                break;
            std::cout << "\n Checking.Event:" << scanned->second->getKIVId();
            const bool same = scanned->second->getKIVEnd().toMSecsSinceEpoch() == i->second->getKIVEnd().toMSecsSinceEpoch()
                              && scanned->second->getKIVBegin().toMSecsSinceEpoch()
                                     == i->second->getKIVBegin().toMSecsSinceEpoch();
            if (!same)
            {
                ++scanned;
                continue;
            }
            std::cout << "\n Removing Dupl.Event: " << scanned->second->getKIVId()
                      << "Map size: " << g_fullWalkingToNotify.size();
            // Erasing from a std::map invalidates only the erased iterator, so i stays usable and
            // the scan restarts behind it. Entries already found different are compared again.
            g_fullWalkingToNotify.erase(scanned);
            std::cout << "Map size after: " << g_fullWalkingToNotify.size();
            scanned = std::next(i);
        }
    }
}

std::vector<FiledAttempt> filedAttempts(const EventRecords& events)
{
    std::vector<FiledAttempt> attempts;
    for (const auto& actorEvents : events)
        for (const auto& filed : actorEvents.second)
            attempts.push_back({actorEvents.first, filed.second});
    // Actors 3 and 7 with begins 5000 and 2000 come out as 7, 3. The maps deliver ascending
    // actors, and the stable sort keeps that order where begins are equal.
    std::stable_sort(attempts.begin(), attempts.end(), [](const FiledAttempt& a, const FiledAttempt& b) {
        return a.event.begin < b.event.begin;
    });
    return attempts;
}

// Works on copies of both maps. No former actor comes into play on this path, because
// filedAttempts leaves hasFormerActor false.
CentroidSequences walkingInfoCentroid(CentroidRecords records, EventRecords events)
{
    return gatherAttempts(records, filedAttempts(events));
}

FeetSequences walkingInfoFeetDetection(FeetRecords records, EventRecords events)
{
    return gatherAttempts(records, filedAttempts(events));
}

// Takes the attempts ready-made, so a caller can fill in former actors before gathering.
CentroidSequences attemptCentroids(const CentroidRecords& records, const std::vector<FiledAttempt>& attempts)
{
    return gatherAttempts(records, attempts);
}

FeetSequences attemptFeet(const FeetRecords& records, const std::vector<FiledAttempt>& attempts)
{
    return gatherAttempts(records, attempts);
}
