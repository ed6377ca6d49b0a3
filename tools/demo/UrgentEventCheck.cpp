/*
 * Judges urgent events against the poses of a scene's body models. The constructor does all the
 * work in two passes: the first collects, per person, the times of standing up and of lying; the
 * second tests each urgent event against those times, raises the counters and keeps a line for
 * each false one. All times are seconds from the scene's start, so the two sides compare directly.
 */
#include "UrgentEventCheck.h"

#include "BodyModel.h"
#include "SceneDescription.h"

#include <cstdio>
#include <limits>
#include <set>

UrgentEventCheck::UrgentEventCheck(const SceneDescription& scene,
                                   const std::list<QSharedPointer<vyrDataEvent>>& events,
                                   const std::map<int, int>* follows)
{
    // Per person: the stand-ups from sitting (the first standing frame's
    // time) and the times of the frames lying.
    std::map<int, std::vector<double>> standUps;
    std::map<int, std::vector<double>> lying;
    for (std::size_t i = 0; i < scene.people.size(); ++i) {
        const BodyModel body(scene, scene.people[i], int(i));
        const int id = scene.people[i].id;
        BodyModel::Posture before = BodyModel::Standing;
        bool present = false;
        for (int n = 0; n < scene.frameCount(); ++n) {
            const double t = scene.start.msecsTo(scene.frameTime(n)) / 1000.0;
            const BodyModel::Pose pose = body.poseAt(n / scene.fps);
            // The person must be present in both frames: someone who leaves seated and comes back
            // standing has not stood up in view.
            if (pose.present && present && before == BodyModel::Sitting && pose.posture == BodyModel::Standing)
                standUps[id].push_back(t);
            if (pose.present && pose.posture == BodyModel::Lying)
                lying[id].push_back(t);
            present = pose.present;
            before = pose.posture;
        }
    }
    // 0 stands for nobody: its time lists are empty, so no event is real for it. This relies on
    // scene identifiers being other than 0.
    const int first = scene.people.empty() ? 0 : scene.people.front().id;
    const double frameSeconds = 1.0 / scene.fps;
    std::set<std::pair<int, double>> claimed;
    for (const QSharedPointer<vyrDataEvent>& e : events) {
        const std::string level = e->getKIVAlarmLevel(), name = e->getKIVName();
        const bool very = level == "VERYURGENT" || level == "SUPERURGENT";
        if (!very && level != "URGENT")
            continue;
        if (name != "Lying" && name != "SitsThenStands") {
            ++unjudged;
            continue;
        }
        int person = first;
        if (follows) {
            const auto f = follows->find(e->getInvolvedActorId());
            person = f == follows->end() ? 0 : f->second;
        }
        const double begin = scene.start.msecsTo(e->getKIVBegin().getDateTime()) / 1000.0;
        const double end = scene.start.msecsTo(e->getKIVEnd().getDateTime()) / 1000.0;
        bool real = false;
        if (name == "Lying") {
            // Half a frame of slack on each side: at 10 frames per second, an event beginning at
            // 2.00 s accepts a lying frame from 1.95 s on.
            for (double t : lying[person])
                real = real || (begin - frameSeconds / 2 <= t && t <= end + frameSeconds / 2);
        } else {
            // With stand-ups at 5 and 12 s, an event from 8 to 11.8 s is real through the one at
            // 12. An event from 4 to 12.2 s claims the one at 5; a second such event is false, as
            // 5 is taken and 12 needs a begin after 5. The order of the events thus decides which
            // one claims a stand-up.
            double previous = -std::numeric_limits<double>::infinity();
            for (double t : standUps[person]) {
                if (!real && previous < begin && begin <= t && t <= end + 0.5 && !claimed.count({person, t})) {
                    claimed.insert({person, t});
                    real = true;
                }
                previous = t;
            }
        }
        (very ? veryUrgent : urgent) += 1;
        if (!real) {
            (very ? falseVeryUrgent : falseUrgent) += 1;
            char line[200];
            std::snprintf(line, sizeof line, "%s (%s) actor %d %.2f to %.2f s", name.c_str(), level.c_str(),
                          e->getInvolvedActorId(), begin, end);
            m_false.push_back(line);
        }
    }
}

std::string UrgentEventCheck::describeFalse() const
{
    std::string text;
    for (const std::string& line : m_false)
        text += line + "\n";
    return text;
}
