#pragma once

#include <vyrDataEvent.h>

#include <QSharedPointer>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

class CSynchronizer;
class vyrDataActor;

// What the walking test keeps while a run goes on: one centroid record per
// tracked actor and frame, one feet record per actor with feet and frame,
// and the walking-test events once they have stopped growing. Everything is
// process-wide and used on the frame loop's thread only.

// One tracked actor at one frame (positions in millimetres).
struct WalkingInfoCentroid
{
    int identifier = 0;
    long long time = 0; // frame stamp, ms since the epoch
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    double x = 0, y = 0, z = 0;
    double speed = 0; // the actor's speed as the tracker stored it
};

// The two feet of one actor at one frame (millimetres).
struct WalkingInfoFeetDetection
{
    int identifier = 0;
    int reserved = 0;
    long long time = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    double x1 = 0, y1 = 0, z1 = 0; // first foot
    double x2 = 0, y2 = 0, z2 = 0; // second foot
    long long reservedEnd = 0;
};

// One filed attempt event; the date parts are those of its begin.
struct WalkingInfoEvent
{
    int identifier = 0;
    int reserved = 0;
    std::string name;
    long long begin = 0; // ms since the epoch
    long long end = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

using CentroidRecords = std::map<int, std::map<long long, WalkingInfoCentroid>>;
using FeetRecords = std::map<int, std::map<long long, WalkingInfoFeetDetection>>;
using EventRecords = std::map<int, std::map<long long, WalkingInfoEvent>>;

// One attempt: (event name, (frame time, record)) in ascending frame time.
using CentroidElement = std::pair<std::string, std::pair<long long, WalkingInfoCentroid>>;
using FeetElement = std::pair<std::string, std::pair<long long, WalkingInfoFeetDetection>>;
using CentroidSequences = std::vector<std::vector<CentroidElement>>;
using FeetSequences = std::vector<std::vector<FeetElement>>;

extern const char* const kFirstAttemptEvent;  // "WalkingTest_FirstAttempt_COMPLETED"
extern const char* const kSecondAttemptEvent; // "WalkingTest_SecondAttempt_COMPLETED"
extern const char* const kFullWalkingEvent;   // "FULL_Walking"

// actor identifier -> frame time -> record
extern CentroidRecords mapWalkInfoC;
extern FeetRecords mapWalkInfoFD;
// involved actor -> begin time -> filed attempt event
extern EventRecords mapWalkInfoE;
// event identifier -> waiting event (the object of its first report)
extern std::map<int, QSharedPointer<vyrDataEvent>> g_listOfEventsToMeasured;
extern std::map<int, QSharedPointer<vyrDataEvent>> g_fullWalkingToNotify;
// Texts of the complete walks, in the order they became due.
extern std::vector<std::string> vecFullWalking;

// The per-frame records: a centroid record for every actor of the list, a
// feet record for every entry of the feet map, stored under the actor and
// the frame time (an existing record is overwritten).
void recordWalkingCentroids(const std::list<QSharedPointer<vyrDataActor>>& actors, const CSynchronizer& stamp);
void recordWalkingFeet(const std::map<int, std::pair<cv::Point3f, cv::Point3f>>& feet, const CSynchronizer& stamp);

// Once per processed frame with the frame's events: keeps the walking-test
// events waiting while they grow and files those that are due.
void manageWalkingTest(std::list<QSharedPointer<vyrDataEvent>> events);
// End of a run: files every event still waiting as if it were due. The last
// attempt and complete walk of a recording end less than two seconds before
// it, and no later frame would file them.
void fileWaitingWalkingEvents();
// Drops waiting complete walks with the begin and end of an earlier one.
void removeRedundantEvents();

// A filed attempt and the actor it was filed under. An attempt whose begin
// was found under the person's former identifier (the tracker gave them a
// new one on the way) names that one too: its records are the former
// actor's from the begin up to the actor's first record, then the actor's.
struct FiledAttempt
{
    int actor = 0;
    WalkingInfoEvent event;
    bool hasFormerActor = false;
    int formerActor = 0;
};

// The filed attempts of every actor in the order of their begins (those of
// one begin in actor order). The tracker may give the patient a new
// identifier during a test, so that one walk's attempts lie under two
// actors: in time order they still follow each other.
std::vector<FiledAttempt> filedAttempts(const EventRecords& events);

// For each filed attempt, in the order of filedAttempts, the records of its
// actor from the event's begin frame to its end frame; empty when the actor
// has no records or either frame has no record of the actor.
CentroidSequences walkingInfoCentroid(CentroidRecords records, EventRecords events);
FeetSequences walkingInfoFeetDetection(FeetRecords records, EventRecords events);
// The same for the given attempts, in their order; an attempt with a former
// actor takes that actor's records from its begin frame up to the actor's
// first record after it (empty when the former actor has no record at the
// begin or the actor none at the end).
CentroidSequences attemptCentroids(const CentroidRecords& records, const std::vector<FiledAttempt>& attempts);
FeetSequences attemptFeet(const FeetRecords& records, const std::vector<FiledAttempt>& attempts);
