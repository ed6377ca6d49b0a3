#pragma once

// Scores the people a chain reports in generated frames against the
// generator's ground truth, independently of how they were found.
//
// Detection: a reported person matches the true person whose visible image
// box it overlaps best, with an intersection over union of at least 0.3;
// pairs are taken best overlap first, each person and report once per frame.
// People less than 30 % visible (or outside the image) are left out: a
// report on one of them is neither a hit nor a false alarm. Recall is hits
// over people, precision hits over the reports that are not left out.
//
// Matched reports give the head error (the reported head point against the
// true head centre, in 3-D and as the distance of the true centre from the
// viewing ray through the reported head point) and the height error (the
// reported height against the height of the body's highest point above the
// floor, relative, both as a size and signed), grouped by posture. A head point reported for a person whose true
// head centre lies outside the image is counted apart, not in the head error,
// and so is a height reported for a person whose body reaches the image's top
// edge (its highest point may lie above the image).
//
// Recall, precision and MOTA are also given over the frames after the people first
// move: a frame counts once every person seen so far in its scene has done
// something other than wait (a person standing in view from the first frame
// is learnt with the room and can only be found once they move).
//
// Tracking: the same matching on the tracked people's boxes, except that a
// person matched in the frame before stays with that identifier while its
// box still overlaps theirs by 0.3 (the correspondence rule of the CLEAR MOT
// measures: two people whose boxes overlap are not counted as swapped when
// the best overlaps of one frame happen to pair them the other way round).
// A miss, a false alarm and an identity switch (a person matched under
// another identifier than at their last match) count against MOTA; IDF1
// pairs people and identifiers one to one by the frames they were matched
// together.

#include "PersonTruth.h"

#include <opencv2/core/types.hpp>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PeopleScore
{
public:
    // One reported person of a frame.
    struct Report
    {
        cv::Rect box;
        unsigned id = 0;            // tracking identifier (tracked people)
        bool hasHead = false;
        cv::Point3f head;           // camera millimetres
        cv::Point headPixel{-1, -1}; // image column and row of the head
        double height = -1;         // millimetres; negative: not reported
    };

    // Postures for the height and head figures.
    static const char* postureOf(const PersonTruth& p); // "standing", "walking", "sitting", "lying"

    // Frames that follow belong to a new scene: its people and identifiers
    // are others than those of the scenes before.
    void beginScene();

    // One frame of the detection (the viewing ray of a head runs from the
    // camera's centre through the reported 3-D head point).
    void addDetections(const std::vector<PersonTruth>& truth, const std::vector<Report>& reports);
    // One frame of the tracker's people.
    void addTracks(const std::vector<PersonTruth>& truth, const std::vector<Report>& tracks);

    struct Figures
    {
        long people = 0, hits = 0, reports = 0, falseAlarms = 0;
        double recall = 0, precision = 0;
        // Recall over the frames in which people keep still (seated, lying
        // or standing without moving).
        long stillPeople = 0, stillHits = 0;
        double stillRecall = 0;
        // Recall and precision over the frames after the people first moved
        // (-1: no such frame).
        long movedPeople = 0, movedHits = 0, movedReports = 0;
        double movedRecall = -1, movedPrecision = -1;
        // Head error, millimetres: mean and median in 3-D and from the ray.
        double head3dMean = -1, head3dMedian = -1, headRayMean = -1, headRayMedian = -1;
        long heads = 0;
        // Head points reported for people whose true head is outside the image,
        // and for people whose head's centre is hidden behind something nearer.
        long headsOutside = 0, headsHidden = 0;
        // Relative height error |reported - true| / true, mean and share
        // within 5 %, by posture.
        std::map<std::string, std::pair<double, double>> heightError;
        // Mean of (reported - true) / true, by posture: below zero, people
        // are reported shorter than they are.
        std::map<std::string, double> heightSignedError;
        std::map<std::string, long> heights;
        // Heights reported for people cut by the image's top edge, by posture.
        std::map<std::string, long> heightsOutside;
        // Tracking.
        long trackedPeople = 0, misses = 0, trackFalseAlarms = 0, switches = 0;
        long frames = 0;
        double mota = 0, idf1 = 0, switchesPer1000Frames = 0;
        // MOTA over the frames after the people first moved (-1: no such frame).
        double movedMota = -1;
        // Identifiers each person was matched under, over the whole scene and
        // while keeping still; the most identifiers a person kept still under.
        std::map<long long, std::vector<unsigned>> identifiersOf, stillIdentifiersOf;
        long mostStillIdentifiers = 0;
    };
    Figures figures() const;

private:
    // Pairs (truth index, report index): the `kept` pairs first, then best
    // overlap first; `leftOut` lists the reports that matched a left-out
    // person only.
    static std::vector<std::pair<int, int>> match(const std::vector<PersonTruth>& truth,
                                                  const std::vector<Report>& reports, std::vector<bool>& leftOut,
                                                  const std::vector<std::pair<int, int>>& kept = {});

    static bool still(const PersonTruth& p) { return p.action == "wait"; }
    // Takes the frame's people into the scene's seen and moved people; true
    // when every person seen so far in the scene has moved (m_moved is a
    // subset of m_seen).
    bool afterFirstMoves(const std::vector<PersonTruth>& truth);

    long m_people = 0, m_hits = 0, m_reports = 0, m_leftOutReports = 0, m_stillPeople = 0, m_stillHits = 0;
    long m_movedFrames = 0, m_movedPeople = 0, m_movedHits = 0, m_movedReports = 0;
    std::vector<double> m_head3d, m_headRay;
    long m_headsOutside = 0, m_headsHidden = 0;
    std::map<std::string, std::vector<double>> m_height;
    std::map<std::string, long> m_heightsOutside;

    long m_trackedPeople = 0, m_misses = 0, m_trackFalseAlarms = 0, m_switches = 0, m_trackFrames = 0;
    long m_trackReports = 0;
    // Tracked people, and their misses, false alarms and switches, in the
    // frames after the people first moved.
    long m_movedTrackedPeople = 0, m_movedErrors = 0;
    // People and identifiers are keyed by scene and number.
    long long m_scene = 0;
    long long person(int id) const { return (m_scene << 32) | (long long)(unsigned(id)); }
    long long identifier(unsigned id) const { return (m_scene << 32) | (long long)id; }
    std::map<long long, unsigned> m_lastId;
    // The identifier each person was matched with in the frame before.
    std::map<long long, unsigned> m_matchedBefore;
    std::map<std::pair<long long, long long>, long> m_together;
    std::map<long long, long> m_personFrames;
    std::map<long long, long> m_idFrames;
    std::map<long long, std::vector<unsigned>> m_ids, m_stillIds;
    std::set<long long> m_seen, m_moved;
};
