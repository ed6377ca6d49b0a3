#pragma once

#include "vyrDataEvent.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class SceneDescription;

// What the event recognition reported of a person's posture ("Standing",
// "Sitting", "Lying") and zone ("InZone" with the zone it names), frame by
// frame, against the scene's truth of the first person: the posture of the
// body model and the zone holding the floor point under the pelvis. A frame
// agrees when the events covering it name exactly the true posture (or the
// true zone; none when the person is in no zone). Only frames in which the
// camera sees the person count (all frames with the person in the scene
// when nothing says which).
//
// Beside that strict figure, the agreement with two tolerances for what no
// camera can settle, as a clinician reads a posture timeline:
// - a person's posture stays the one last recognised for that person until
//   another is recognised (by any actor: the person may go on under another
//   identifier), for at most `holdSeconds` after it was last
//   recognised (the engine itself joins one posture across a gap shorter
//   than its prolongation time): a few frames without a posture, while the
//   person is cut by the image's edge or between two postures, are read as
//   the posture held;
// - while the body moves between two postures (sitting down, standing up,
//   lying down: the pelvis between its heights before and after), either of
//   the two postures agrees;
// - for zones, when the pelvis and the feet are not all in the same zone
//   (the body on a zone's border), any zone one of them is in agrees; no
//   zone at all agrees only with the pelvis in none, as strictly (a chain
//   that saw nobody names no zone either).
class ActivityAgreement
{
public:
    // zones: the zone names of each event, by event identifier, as the event
    // log gives them; seen: the frames in which the camera sees the person,
    // or null; hold: how long a posture is held after it was last
    // recognised, in seconds.
    ActivityAgreement(const SceneDescription& scene, const std::list<QSharedPointer<vyrDataEvent>>& events,
                      const std::map<unsigned, std::string>& zones, const std::set<int>* seen = nullptr,
                      double hold = 0);

    // What the scene's first person does at each frame: whether the person
    // is in the room, the posture's event name and the zone holding the
    // floor point under the pelvis (empty in none), by frame number.
    struct FrameTruth
    {
        bool present = false;
        std::string posture, zone;
    };
    static std::vector<FrameTruth> frameTruth(const SceneDescription& scene);

    // The frames in which the camera sees the first person of a scene, from
    // the generator's truth table ("groundtruth.csv": the columns "frame",
    // "id" and "visible_pixels"); empty when the file cannot be read.
    static std::set<int> seenFrames(const QString& truthTable, int person);
    // Of those, the frames in which the person's image box keeps clear of
    // the left, right and top edges of an image `width` pixels wide (the
    // columns "box_x", "box_y", "box_w"): the whole height is in view.
    static std::set<int> wholeFrames(const QString& truthTable, int person, int width);
    // Of the frames in which the camera sees the person, those whose head
    // centre lies beyond the edges of an image `width` x `height` pixels (the
    // columns "head_u", "head_v"): the top of the body is out of view, and
    // no measured height tells the posture.
    static std::set<int> headOutFrames(const QString& truthTable, int person, int width, int height);

    int frames = 0;              // frames in which the person counts
    int postureAgreed = 0;       // of them, frames whose posture events agree
    int zoneAgreed = 0;          // of them, frames whose zone events agree
    int sittingWhileWalking = 0; // frames of walking covered by a "Sitting" event
    // The frames that do not agree, strictly: those in which no posture event
    // stands, and the others (a wrong posture, or more than one).
    std::set<int> withoutPosture;
    int postureWrong = 0;
    // With the tolerances above.
    double holdSeconds = 0;
    int postureTolerated = 0;    // frames whose postures agree with the tolerances
    int zoneTolerated = 0;       // frames whose zones agree with the tolerances
    int transitionFrames = 0;    // frames of the body moving between two postures
    int borderFrames = 0;        // frames of the body across a zone's border

    double posturePercent() const { return frames ? 100.0 * postureAgreed / frames : 0; }
    double zonePercent() const { return frames ? 100.0 * zoneAgreed / frames : 0; }
    double postureToleratedPercent() const { return frames ? 100.0 * postureTolerated / frames : 0; }
    double zoneToleratedPercent() const { return frames ? 100.0 * zoneTolerated / frames : 0; }

    // The true posture periods and zone visits, each with the events of its
    // kind that overlap it, and the agreement, strict and with the
    // tolerances.
    std::string describe() const;
    // The tolerances, in words, for the figures' reader.
    std::string tolerances() const;

private:
    // The frames of the truth table's rows of `person` for which `keep`
    // holds, given the row's cells by column name; empty when the file
    // cannot be read or lacks a column.
    static std::set<int> framesWhere(const QString& truthTable, int person, const QStringList& columns,
                                     const std::function<bool(const std::map<QString, double>&)>& keep);

    // One period of the truth or one event: a name and its first and last
    // frame times (seconds from the scene's start).
    struct Period
    {
        std::string name;
        double begin = 0, end = 0;
    };
    static void extend(std::vector<Period>& periods, const std::string& name, double t, double frameSeconds);
    static std::string list(const std::vector<Period>& truth, const std::vector<Period>& events, const char* kind);

    std::vector<Period> m_postures, m_visits;           // truth
    std::vector<Period> m_postureEvents, m_zoneEvents;  // recognised
};
