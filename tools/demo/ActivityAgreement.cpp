/*
 * Measures how well recognised posture and zone events agree with the true movement of a generated
 * scene's first person. The constructor turns the events into intervals in seconds from the
 * scene's start, computes the body's pose at each frame, and counts frame by frame a strict
 * agreement and one with tolerances. describe() and tolerances() turn those counts and the
 * collected periods into text. The functions that read a truth table return sets of frame numbers,
 * and such a set can be given to the constructor to limit which frames are compared.
 */
#include "ActivityAgreement.h"

#include "BodyModel.h"
#include "SceneDescription.h"
#include "WalkingTruth.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

// The names have to be spelt exactly as the posture events' names, since the constructor compares
// the two as strings. Standing leaves the switch and shares the final return.
const char* postureEvent(BodyModel::Posture posture)
{
    switch (posture) {
    case BodyModel::Sitting:
        return "Sitting";
    case BodyModel::Lying:
        return "Lying";
    case BodyModel::Standing:
        break;
    }
    return "Standing";
}

// The first zone of the scene holding the floor point under p; empty in none.
std::string zoneAt(const SceneDescription& scene, const Vec3& p)
{
    // Only x and y are used, the height is not. Where zones share a border, their order in the
    // scene decides which one is named.
    for (const SceneDescription::Zone& z : scene.zones)
        if (WalkingTruth::inZone(z, p.x, p.y))
            return z.name.toStdString();
    return std::string();
}

} // namespace

std::vector<ActivityAgreement::FrameTruth> ActivityAgreement::frameTruth(const SceneDescription& scene)
{
    std::vector<FrameTruth> truth;
    // Without this check, front() would be called on an empty list.
    if (scene.people.empty())
        return truth;
    const BodyModel body(scene, scene.people.front(), 0);
    const int count = scene.frameCount();
    for (int n = 0; n < count; ++n) {
        const BodyModel::Pose pose = body.poseAt(n / scene.fps);
        // Frames without the person get an entry too, so that the index in the result is the frame
        // number.
        truth.push_back({pose.present, postureEvent(pose.posture), zoneAt(scene, pose.pelvis)});
    }
    return truth;
}

// Expects calls in order of time. The limit of one and a half frames absorbs rounding of the times
// but not a missing frame: at 25 frames a second, a step of 0.04 s is under 0.06 s and goes on,
// while 0.08 s, one frame left out, starts a new period. A new period begins and ends at t until
// it is extended.
void ActivityAgreement::extend(std::vector<Period>& periods, const std::string& name, double t, double frameSeconds)
{
    // A period goes on while the same name comes back frame after frame.
    if (!periods.empty() && periods.back().name == name && t - periods.back().end < 1.5 * frameSeconds)
        periods.back().end = t;
    else
        periods.push_back({name, t, t});
}

// Finds the columns by their names in the header line, then hands each row of the given person to
// keep as a map from column name to number. A file that cannot be read or lacks a column gives an
// empty set, which the caller cannot tell from a table where no row was kept.
std::set<int> ActivityAgreement::framesWhere(const QString& truthTable, int person, const QStringList& columns,
                                             const std::function<bool(const std::map<QString, double>&)>& keep)
{
    std::set<int> frames;
    QFile file(truthTable);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return frames;
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
    const int frame = header.indexOf(QStringLiteral("frame"));
    const int id = header.indexOf(QStringLiteral("id"));
    std::vector<int> at;
    for (const QString& column : columns)
        at.push_back(header.indexOf(column));
    // indexOf gives -1 for a name the header lacks; used as an index further down, it would reach
    // outside the row.
    if (frame < 0 || id < 0 || std::count(at.begin(), at.end(), -1))
        return frames;
    // The highest column needed. Rows that do not reach it, a blank line among them, are skipped,
    // which keeps the accesses below in range. The test for an empty list is there because
    // max_element would return end().
    const int last = std::max({frame, id, at.empty() ? 0 : *std::max_element(at.begin(), at.end())});
    std::map<QString, double> cells;
    while (!file.atEnd()) {
        const QStringList row = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
        if (row.size() <= last || row[id].toInt() != person)
            continue;
        // The map is reused from row to row; this is sound because every requested column is
        // written again before keep sees it.
        for (int k = 0; k < columns.size(); ++k)
            cells[columns[k]] = row[at[std::size_t(k)]].toDouble();
        if (keep(cells))
            frames.insert(row[frame].toInt());
    }
    return frames;
}

std::set<int> ActivityAgreement::seenFrames(const QString& truthTable, int person)
{
    return framesWhere(truthTable, person, {QStringLiteral("visible_pixels")},
                       [](const std::map<QString, double>& c) { return c.at(QStringLiteral("visible_pixels")) > 0; });
}

// The box must stay clear of the left, top and right edges. With a width of 640, a box at x = 600
// passes when 39 wide (639) but not when 40 wide (640). The lower edge takes no part.
std::set<int> ActivityAgreement::wholeFrames(const QString& truthTable, int person, int width)
{
    const QString pixels = QStringLiteral("visible_pixels"), x = QStringLiteral("box_x"), y = QStringLiteral("box_y"),
                  w = QStringLiteral("box_w");
    return framesWhere(truthTable, person, {pixels, x, y, w}, [&](const std::map<QString, double>& c) {
        return c.at(pixels) > 0 && c.at(x) > 0 && c.at(y) > 0 && c.at(x) + c.at(w) < width;
    });
}

// Pixels run from 0 to width - 1 and height - 1, so a head at u = width is already outside. Some
// of the body must still be visible, which leaves out frames where the person is wholly out of
// view.
std::set<int> ActivityAgreement::headOutFrames(const QString& truthTable, int person, int width, int height)
{
    const QString pixels = QStringLiteral("visible_pixels"), u = QStringLiteral("head_u"), v = QStringLiteral("head_v");
    return framesWhere(truthTable, person, {pixels, u, v}, [&](const std::map<QString, double>& c) {
        return c.at(pixels) > 0 && (c.at(u) < 0 || c.at(u) >= width || c.at(v) < 0 || c.at(v) >= height);
    });
}

ActivityAgreement::ActivityAgreement(const SceneDescription& scene,
                                     const std::list<QSharedPointer<vyrDataEvent>>& events,
                                     const std::map<unsigned, std::string>& zones, const std::set<int>* seen,
                                     double hold)
    : holdSeconds(hold)
{
    // Milliseconds from the scene's start, as seconds; the frame times below are computed the same
    // way, so both can be compared directly.
    const auto seconds = [&scene](const CSynchronizer& stamp) {
        return scene.start.msecsTo(stamp.getDateTime()) / 1000.0;
    };
    // An event's interval with the actor it was recognised for, which the holding of postures
    // needs; the lists kept for printing do without the actor.
    struct Covering
    {
        std::string name;
        double begin, end;
        int actor;
    };
    std::vector<Covering> postures, visits;
    for (const QSharedPointer<vyrDataEvent>& e : events) {
        const std::string name = e->getKIVName();
        const double begin = seconds(e->getKIVBegin()), end = seconds(e->getKIVEnd());
        if (name == "Standing" || name == "Sitting" || name == "Lying") {
            postures.push_back({name, begin, end, e->getInvolvedActorId()});
            m_postureEvents.push_back({name, begin, end});
        } else if (name == "InZone") {
            // An event whose id is not in zones keeps an empty name. It still counts as a zone
            // named at that time, so it does not agree with a frame outside all zones.
            const auto zone = zones.find(e->getKIVId());
            const std::string where = zone == zones.end() ? std::string() : zone->second;
            visits.push_back({where, begin, end, e->getInvolvedActorId()});
            m_zoneEvents.push_back({where, begin, end});
        }
    }
    // Only the lists for printing are sorted. The frame loop scans postures and visits in full, so
    // their order does not matter.
    const auto byBegin = [](const Period& a, const Period& b) { return a.begin < b.begin; };
    std::sort(m_postureEvents.begin(), m_postureEvents.end(), byBegin);
    std::sort(m_zoneEvents.begin(), m_zoneEvents.end(), byBegin);
    // The events are already stored at this point, so they are kept even when there is nobody to
    // compare them with.
    if (scene.people.empty())
        return;

    const BodyModel body(scene, scene.people.front(), 0);
    const int count = scene.frameCount();
    // All poses are computed first, because finding the movements between two postures means
    // looking ahead to the end of an action.
    std::vector<BodyModel::Pose> poses;
    for (int n = 0; n < count; ++n)
        poses.push_back(body.poseAt(n / scene.fps));

    // The body between two postures: within a run of frames of one action
    // that begins in one posture and ends in another, the frames whose
    // pelvis lies between its heights at the two ends (a centimetre clear
    // of both: the body has left the one pose and not reached the other).
    std::vector<std::set<std::string>> between(static_cast<std::size_t>(count));
    for (int first = 0; first < count;) {
        int last = first;
        // A frame without the person never joins a run: it stands alone as a run of one, which the
        // test on a.present then skips.
        while (last + 1 < count && poses[std::size_t(last + 1)].present && poses[std::size_t(first)].present &&
               std::string(poses[std::size_t(last + 1)].action) == poses[std::size_t(first)].action)
            ++last;
        const BodyModel::Pose &a = poses[std::size_t(first)], &b = poses[std::size_t(last)];
        if (a.present && a.posture != b.posture) {
            // For a pelvis going from 0.95 to 0.55, the frames strictly between 0.56 and 0.94 are
            // marked. When the two heights differ by less than two centimetres, low is above high
            // and no frame is marked.
            const double low = std::min(a.pelvis.z, b.pelvis.z) + 0.01, high = std::max(a.pelvis.z, b.pelvis.z) - 0.01;
            for (int n = first; n <= last; ++n)
                if (low < poses[std::size_t(n)].pelvis.z && poses[std::size_t(n)].pelvis.z < high)
                    between[std::size_t(n)] = {postureEvent(a.posture), postureEvent(b.posture)};
        }
        first = last + 1;
    }

    const double frameSeconds = 1.0 / scene.fps;
    for (int n = 0; n < count; ++n) {
        const BodyModel::Pose& pose = poses[std::size_t(n)];
        // A null seen means that every frame with the person present counts. Frames skipped here
        // enter neither the counts nor the true periods, so a gap in seen also splits a period.
        if (!pose.present || (seen && !seen->count(n)))
            continue;
        const double t = scene.start.msecsTo(scene.frameTime(n)) / 1000.0;
        ++frames;
        const std::string posture = postureEvent(pose.posture);
        const std::string zone = zoneAt(scene, pose.pelvis);
        extend(m_postures, posture, t, frameSeconds);
        // Being in no zone makes no period. Stepping out for one frame therefore ends a visit, and
        // coming back starts another.
        if (!zone.empty())
            extend(m_visits, zone, t, frameSeconds);

        // Sets, so that two events of the same name at one time count once, whichever actors they
        // belong to.
        std::set<std::string> recognised, places;
        // Per actor, the posture last recognised before t.
        std::map<int, const Covering*> latest;
        for (const Covering& c : postures) {
            if (c.begin <= t && t <= c.end) {
                recognised.insert(c.name);
            } else if (c.end < t && (!latest.count(c.actor) || latest[c.actor]->end < c.end)) {
                // Keeps the interval that ended last for each actor. The pointers stay valid
                // because postures no longer grows.
                latest[c.actor] = &c;
            }
        }
        for (const Covering& c : visits)
            if (c.begin <= t && t <= c.end)
                places.insert(c.name);
        // The true name must be the only one: Standing and Sitting recognised together are wrong
        // even when one of them is true. Outside all zones, only naming no zone is right.
        const bool postureRight = recognised == std::set<std::string>{posture};
        const bool zoneRight = zone.empty() ? places.empty() : places == std::set<std::string>{zone};
        postureAgreed += postureRight;
        // A frame is either agreed, without a posture or wrong, never two of these, so the three
        // together make up the frames compared.
        if (recognised.empty())
            withoutPosture.insert(n);
        else
            postureWrong += !postureRight;
        zoneAgreed += zoneRight;
        sittingWhileWalking += std::string(pose.action) == "walk" && recognised.count("Sitting");

        // Only when no posture stands: a person who went on under another
        // identifier holds the new one's posture, not the old one's.
        std::set<std::string> held = recognised;
        // With a hold of 2 s, a posture that ended at 10.0 still stands at 12.0 but not at 12.1;
        // the small addition keeps rounding from deciding at the limit. Two actors with different
        // last postures put two names in held, which then does not agree.
        for (const auto& last : latest)
            if (recognised.empty() && t - last.second->end <= hold + 1e-6)
                held.insert(last.second->name);
        const std::set<std::string>& either = between[std::size_t(n)];
        transitionFrames += !either.empty();
        // While sitting down, either Standing or Sitting alone is accepted, whichever the body
        // model names at that frame. Both at once are not, since held must have a single name.
        postureTolerated += held == std::set<std::string>{posture} ||
                            (held.size() == 1 && either.count(*held.begin()));

        // Every zone that holds the pelvis or a foot (one on a border shared
        // by two zones is in both).
        std::set<std::string> footprint;
        for (const Vec3& p : {pose.pelvis, pose.foot[0], pose.foot[1]}) {
            for (const SceneDescription::Zone& z : scene.zones)
                if (WalkingTruth::inZone(z, p.x, p.y))
                    footprint.insert(z.name.toStdString());
        }
        // The second case is a pelvis in no zone with a foot in one: the footprint is that single
        // zone while the pelvis's zone is empty.
        const bool border = footprint.size() > 1 || (footprint.size() == 1 && *footprint.begin() != zone);
        borderFrames += border;
        // Naming no zone is never excused: the chain may have seen nobody.
        bool inFootprint = !places.empty();
        // Each place named must be under the body. With the body across hall and kitchen, naming
        // either or both is accepted, but hall together with a third zone is not.
        for (const std::string& place : places)
            inFootprint = inFootprint && footprint.count(place);
        zoneTolerated += zoneRight || (border && inFootprint);
    }
}

// Writes one line for each true period, followed by the events that overlap it, so an event
// lasting over two periods appears under both. snprintf cuts text that is too long for the buffer
// instead of writing past it.
std::string ActivityAgreement::list(const std::vector<Period>& truth, const std::vector<Period>& events,
                                    const char* kind)
{
    std::ostringstream out;
    char line[160];
    for (const Period& p : truth) {
        std::snprintf(line, sizeof line, "    truth %-10s %6.2f to %6.2f   %s:", p.name.c_str(), p.begin, p.end, kind);
        out << line;
        bool any = false;
        for (const Period& e : events) {
            // Intervals that merely touch at an end still count as overlapping.
            if (e.end < p.begin || e.begin > p.end)
                continue;
            std::snprintf(line, sizeof line, " %s %.2f to %.2f;", e.name.c_str(), e.begin, e.end);
            out << line;
            any = true;
        }
        out << (any ? "\n" : " none\n");
    }
    return out.str();
}

std::string ActivityAgreement::describe() const
{
    std::ostringstream out;
    char line[480];
    out << "  postures (seconds from the scene's start):\n" << list(m_postures, m_postureEvents, "events");
    // The frames without a posture and those with a wrong one are given apart, as the first can be
    // made good by holding the last posture and the second cannot.
    std::snprintf(line, sizeof line,
                  "    agreement: %.1f %% of the %d frames with the person in view; \"Sitting\" while walking: "
                  "%d frames\n"
                  "    the others: %d frames with no posture recognised, %d with another posture or more than one\n"
                  "    with the tolerances: %.1f %% (posture held up to %.1f s; %d frames between two postures)\n",
                  posturePercent(), frames, sittingWhileWalking, int(withoutPosture.size()), postureWrong,
                  postureToleratedPercent(), holdSeconds, transitionFrames);
    out << line;
    out << "  zone visits:\n" << list(m_visits, m_zoneEvents, "InZone");
    std::snprintf(line, sizeof line,
                  "    agreement: %.1f %% of the %d frames\n"
                  "    with the tolerances: %.1f %% (%d frames with the body across a zone's border)\n",
                  zonePercent(), frames, zoneToleratedPercent(), borderFrames);
    out << line;
    return out.str();
}

std::string ActivityAgreement::tolerances() const
{
    char text[900];
    // Prints the same hold time the constructor applied, so the explanation follows the value in
    // use. The other rules are plain text and have to be changed by hand together with the tests
    // in the frame loop.
    std::snprintf(text, sizeof text,
                  "  The agreement counts a frame when the events standing at it name exactly the true posture\n"
                  "  (zone). \"With the tolerances\" reads the events as a posture timeline is read, and says no\n"
                  "  more than no camera can settle:\n"
                  "  - a person's posture holds until another is recognised for that person, for at most %.1f s\n"
                  "    after it was last recognised (the engine joins one posture across a shorter gap itself);\n"
                  "  - while the body moves between two postures (sitting down, standing up), either one agrees;\n"
                  "  - with the pelvis and the feet not all in one zone (the body across a zone's border), any of\n"
                  "    their zones agrees (naming no zone agrees only with the pelvis in none).\n",
                  holdSeconds);
    return text;
}
