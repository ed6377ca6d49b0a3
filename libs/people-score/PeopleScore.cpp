/*
 * Accumulates raw counts and error lists frame by frame and turns them into rates only in figures,
 * which changes nothing and can be called at any time. addDetections and addTracks both pair truth
 * with reports through match, but keep separate totals; they share only the scene number and the
 * sets of people seen and moved. Frames must be added in order, since addTracks carries pairs and
 * identifiers from one frame to the next, and beginScene must come between scenes so that equal
 * numbers in two scenes stay apart.
 */
#include "people-score/PeopleScore.h"

#include <dlib/matrix.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

const double kMinOverlap = 0.3;
const double kMinVisible = 0.3;

// Two 10 x 10 boxes shifted by 5 columns share 50 of 150 pixels, giving 0.33, just enough for a
// match. Two empty boxes give 0 instead of a division by zero.
double iou(const cv::Rect& a, const cv::Rect& b)
{
    const double i = (a & b).area();
    const double u = double(a.area()) + double(b.area()) - i;
    return u > 0 ? i / u : 0;
}

bool counted(const PersonTruth& p) { return p.boxW > 0 && p.boxH > 0 && p.visibleFraction >= kMinVisible; }

// -1 stands for no data, which a mean of distances or absolute errors cannot reach.
double mean(const std::vector<double>& v)
{
    if (v.empty())
        return -1;
    double s = 0;
    for (double x : v)
        s += x;
    return s / double(v.size());
}

// Takes its own copy because nth_element reorders it. An even count gives the upper middle value:
// 3 for 1, 2, 3, 4.
double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double norm(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

} // namespace

// Totals run on across scenes. The maps left alone have the scene number in their keys, while
// m_seen and m_moved must be emptied: a person of the old scene who never moved would otherwise
// keep afterFirstMoves false for good.
void PeopleScore::beginScene()
{
    ++m_scene;
    m_matchedBefore.clear();
    m_seen.clear();
    m_moved.clear();
}

// Sitting and lying win over the action; for other postures only walking is told apart from
// standing.
const char* PeopleScore::postureOf(const PersonTruth& p)
{
    if (p.posture == "sitting")
        return "sitting";
    if (p.posture == "lying")
        return "lying";
    return p.action == "walk" ? "walking" : "standing";
}

std::vector<std::pair<int, int>> PeopleScore::match(const std::vector<PersonTruth>& truth,
                                                    const std::vector<Report>& reports, std::vector<bool>& leftOut,
                                                    const std::vector<std::pair<int, int>>& kept)
{
    // Weight, truth index, report index. An overlap is at most 1, so the 2.0 of a kept pair sorts
    // ahead of it. The same pair comes up again in the loop below and is then skipped as used.
    std::vector<std::tuple<double, int, int>> pairs;
    // Pairs kept from the frame before come first, whatever their overlap
    // (the caller keeps only those that still overlap enough).
    for (const auto& [t, r] : kept)
        pairs.emplace_back(2.0, t, r);
    for (size_t t = 0; t < truth.size(); ++t) {
        const PersonTruth& p = truth[t];
        // Only people without a box are skipped. Barely visible ones still compete, so that a
        // report on them can be left out rather than become a false alarm.
        if (p.boxW <= 0 || p.boxH <= 0)
            continue;
        const cv::Rect box(p.boxX, p.boxY, p.boxW, p.boxH);
        for (size_t r = 0; r < reports.size(); ++r) {
            const double v = iou(box, reports[r].box);
            if (v >= kMinOverlap)
                pairs.emplace_back(v, int(t), int(r));
        }
    }
    // Greedy, not the best total: if person A overlaps report 0 by 0.8 and report 1 by 0.5, and
    // person B overlaps only report 0 by 0.6, A takes report 0 and B stays unmatched.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<bool> truthUsed(truth.size(), false), reportUsed(reports.size(), false);
    leftOut.assign(reports.size(), false);
    std::vector<std::pair<int, int>> matches;
    for (const auto& [v, t, r] : pairs) {
        (void)v;
        if (truthUsed[size_t(t)] || reportUsed[size_t(r)])
            continue;
        truthUsed[size_t(t)] = reportUsed[size_t(r)] = true;
        if (counted(truth[size_t(t)]))
            matches.emplace_back(t, r);
        else
            leftOut[size_t(r)] = true;
    }
    return matches;
}

// A person enters m_moved only after entering m_seen, so equal sizes mean equal sets. The answer
// can turn false again when somebody new appears waiting.
bool PeopleScore::afterFirstMoves(const std::vector<PersonTruth>& truth)
{
    for (const PersonTruth& p : truth) {
        m_seen.insert(person(p.id));
        if (!still(p))
            m_moved.insert(person(p.id));
    }
    return !m_seen.empty() && m_seen.size() == m_moved.size();
}

void PeopleScore::addDetections(const std::vector<PersonTruth>& truth, const std::vector<Report>& reports)
{
    std::vector<bool> leftOut;
    const std::vector<std::pair<int, int>> matches = match(truth, reports, leftOut);
    for (const PersonTruth& p : truth) {
        m_people += counted(p);
        m_stillPeople += counted(p) && still(p);
    }
    const long leftOutReports = long(std::count(leftOut.begin(), leftOut.end(), true));
    m_reports += long(reports.size());
    m_leftOutReports += leftOutReports;
    m_hits += long(matches.size());
    if (afterFirstMoves(truth)) {
        ++m_movedFrames;
        m_movedPeople += long(std::count_if(truth.begin(), truth.end(), counted));
        m_movedHits += long(matches.size());
        m_movedReports += long(reports.size()) - leftOutReports;
    }
    for (const auto& [t, r] : matches) {
        const PersonTruth& p = truth[size_t(t)];
        const Report& o = reports[size_t(r)];
        m_stillHits += still(p);
        if (o.hasHead && o.head.z > 0 && !p.headInImage) {
            // No head point can be right for a head the camera does not see
            // (a person cut by the image's top edge): counted apart.
            ++m_headsOutside;
        } else if (o.hasHead && o.head.z > 0 && !p.skeleton[PersonTruth::Head].visible) {
            // Nor for a head the camera does not see behind something nearer
            // (furniture, another person): counted apart as well.
            ++m_headsHidden;
        } else if (o.hasHead && o.head.z > 0) {
            // With the head reported at (0, 0, 2000) and truly at (30, 40, 2100), the 3-D error is
            // 111.8 but the distance from the ray is 50: the second figure leaves out the error in
            // depth along the ray.
            const Vec3& c = p.headCamera;
            m_head3d.push_back(norm(o.head.x - c.x, o.head.y - c.y, o.head.z - c.z));
            // Distance of the true centre from the ray through the reported point.
            const double n = norm(o.head.x, o.head.y, o.head.z);
            // Unit direction of the ray; n cannot be 0, as z is above 0 here. Subtracting the true
            // centre's projection on it leaves the perpendicular part.
            const double ux = o.head.x / n, uy = o.head.y / n, uz = o.head.z / n;
            const double along = c.x * ux + c.y * uy + c.z * uz;
            m_headRay.push_back(norm(c.x - along * ux, c.y - along * uy, c.z - along * uz));
        }
        if (o.height >= 0 && p.height3D > 0) {
            // Nor can a height be right for a body whose top lies above the
            // image: counted apart as well.
            if (p.unoccludedPixels > 0 && p.unoccludedY <= 0)
                ++m_heightsOutside[postureOf(p)];
            else
                m_height[postureOf(p)].push_back((o.height - p.height3D) / p.height3D);
        }
    }
}

void PeopleScore::addTracks(const std::vector<PersonTruth>& truth, const std::vector<Report>& tracks)
{
    // Last frame's pairs that still overlap enough are kept.
    std::vector<std::pair<int, int>> kept;
    for (size_t t = 0; t < truth.size(); ++t) {
        const PersonTruth& p = truth[t];
        const auto before = m_matchedBefore.find(person(p.id));
        if (before == m_matchedBefore.end() || p.boxW <= 0 || p.boxH <= 0)
            continue;
        // Looks for the report that still carries the person's identifier from the frame before;
        // if it has gone or drifted too far, the person competes by overlap like the others.
        for (size_t r = 0; r < tracks.size(); ++r)
            if (tracks[r].id == before->second && iou(cv::Rect(p.boxX, p.boxY, p.boxW, p.boxH), tracks[r].box) >= kMinOverlap) {
                kept.emplace_back(int(t), int(r));
                break;
            }
    }
    std::vector<bool> leftOut;
    const std::vector<std::pair<int, int>> matches = match(truth, tracks, leftOut, kept);
    // Rebuilt from this frame alone: a person missed now has no priority in the next frame, though
    // m_lastId still remembers the identifier.
    m_matchedBefore.clear();
    for (const auto& [t, r] : matches)
        m_matchedBefore[person(truth[size_t(t)].id)] = tracks[size_t(r)].id;
    long people = 0;
    for (const PersonTruth& p : truth)
        people += counted(p);
    m_trackedPeople += people;
    // Matches hold only counted people, each at most once, so the difference is never negative.
    m_misses += people - long(matches.size());
    const long reports = long(tracks.size()) - long(std::count(leftOut.begin(), leftOut.end(), true));
    m_trackFalseAlarms += reports - long(matches.size());
    m_trackReports += reports;
    long switches = 0;
    for (const auto& [t, r] : matches) {
        const PersonTruth& p = truth[size_t(t)];
        const long long who = person(p.id);
        const unsigned id = tracks[size_t(r)].id;
        // Compares with the last match, however long ago: identifier 4, a missed frame, then 7 is
        // one switch. A first match is none.
        const auto last = m_lastId.find(who);
        if (last != m_lastId.end() && last->second != id)
            ++switches;
        m_lastId[who] = id;
        ++m_together[{who, identifier(id)}];
        ++m_personFrames[who];
        // The second pointer is null for a moving person, which also avoids creating an empty
        // m_stillIds entry.
        for (auto* list : {&m_ids[who], still(p) ? &m_stillIds[who] : nullptr})
            if (list && std::find(list->begin(), list->end(), id) == list->end())
                list->push_back(id);
    }
    m_switches += switches;
    // Taking the frame's people in again is harmless when the detections of
    // the frame were added first.
    if (afterFirstMoves(truth)) {
        m_movedTrackedPeople += people;
        // Misses, false alarms and switches in one sum: 5 people, 6 reports, 4 matches and 1
        // switch give 1 + 2 + 1 = 4.
        m_movedErrors += people - long(matches.size()) + reports - long(matches.size()) + switches;
    }
    // People never matched are entered with 0 frames, so that figures lists them too; existing
    // counts are left alone.
    for (const PersonTruth& p : truth)
        if (counted(p) && !m_personFrames.count(person(p.id)))
            m_personFrames[person(p.id)] = 0;
    for (size_t r = 0; r < tracks.size(); ++r)
        if (!leftOut[r])
            ++m_idFrames[identifier(tracks[r].id)];
    ++m_trackFrames;
}

PeopleScore::Figures PeopleScore::figures() const
{
    Figures f;
    f.people = m_people;
    f.hits = m_hits;
    f.reports = m_reports - m_leftOutReports;
    f.falseAlarms = f.reports - m_hits;
    f.recall = m_people ? double(m_hits) / double(m_people) : 0;
    f.precision = f.reports ? double(m_hits) / double(f.reports) : 1;
    f.stillPeople = m_stillPeople;
    f.stillHits = m_stillHits;
    f.stillRecall = m_stillPeople ? double(m_stillHits) / double(m_stillPeople) : -1;
    f.movedPeople = m_movedPeople;
    f.movedHits = m_movedHits;
    f.movedReports = m_movedReports;
    f.movedRecall = m_movedPeople ? double(m_movedHits) / double(m_movedPeople) : -1;
    // Without reports the precision is 1 if there were such frames, and -1 if there were none.
    f.movedPrecision = m_movedReports ? double(m_movedHits) / double(m_movedReports) : m_movedFrames ? 1 : -1;
    f.heads = long(m_head3d.size());
    f.headsOutside = m_headsOutside;
    f.headsHidden = m_headsHidden;
    f.head3dMean = mean(m_head3d);
    f.head3dMedian = median(m_head3d);
    f.headRayMean = mean(m_headRay);
    f.headRayMedian = median(m_headRay);
    // Errors of -0.10 and 0.04 give a mean size of 0.07, a share within 5 % of 0.5 and a signed
    // mean of -0.03. A posture's list is created by its first error, so it is never empty here.
    for (const auto& [posture, signedErrors] : m_height) {
        std::vector<double> errors(signedErrors.size());
        std::transform(signedErrors.begin(), signedErrors.end(), errors.begin(), [](double e) { return std::fabs(e); });
        const long within = long(std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 0.05; }));
        f.heightError[posture] = {mean(errors), double(within) / double(errors.size())};
        f.heightSignedError[posture] = mean(signedErrors);
        f.heights[posture] = long(errors.size());
    }
    f.heightsOutside = m_heightsOutside;

    f.trackedPeople = m_trackedPeople;
    f.misses = m_misses;
    f.trackFalseAlarms = m_trackFalseAlarms;
    f.switches = m_switches;
    f.frames = m_trackFrames;
    // Falls below 0 when errors outnumber people: 10 people with 12 errors give -0.2.
    f.mota = m_trackedPeople ? 1.0 - double(m_misses + m_trackFalseAlarms + m_switches) / double(m_trackedPeople) : 0;
    f.movedMota = m_movedTrackedPeople ? 1.0 - double(m_movedErrors) / double(m_movedTrackedPeople) : -1;
    f.switchesPer1000Frames = m_trackFrames ? 1000.0 * double(m_switches) / double(m_trackFrames) : 0;
    std::vector<long long> persons, ids;
    for (const auto& p : m_personFrames)
        persons.push_back(p.first);
    for (const auto& h : m_idFrames)
        ids.push_back(h.first);
    // The assignment needs a square matrix, so the shorter side is filled up with rows or columns
    // of zeros, which add nothing to the total.
    const long n = long(std::max(persons.size(), ids.size()));
    long idtp = 0;
    if (n > 0) {
        dlib::matrix<long> cost(n, n);
        cost = 0;
        for (size_t i = 0; i < persons.size(); ++i)
            for (size_t j = 0; j < ids.size(); ++j) {
                const auto it = m_together.find({persons[i], ids[j]});
                cost(long(i), long(j)) = it == m_together.end() ? 0 : it->second;
            }
        // If person A was matched 60 frames under identifier 1 and 40 under 2, and person B 50
        // under 2, the best pairing is A with 1 and B with 2: 110 frames.
        idtp = dlib::assignment_cost(cost, dlib::max_cost_assignment(cost));
    }
    f.idf1 = m_trackedPeople + m_trackReports ? double(2 * idtp) / double(m_trackedPeople + m_trackReports) : 0;
    f.identifiersOf = m_ids;
    f.stillIdentifiersOf = m_stillIds;
    for (const auto& entry : m_stillIds)
        f.mostStillIdentifiers = std::max(f.mostStillIdentifiers, long(entry.second.size()));
    return f;
}
