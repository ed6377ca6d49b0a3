#include "ltt/PersonMemory.h"

#include "ltt/CommonLTT.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ltt {

namespace {

// Positions kept per person for the pace: about half a second at 30 frames
// per second.
constexpr std::size_t kTrackPoints = 15;
// A pace is read over at least this long, and is at most a brisk walk
// (millimetres per millisecond).
constexpr std::int64_t kPaceSpanMs = 300;
constexpr double kMaxPace = 2.0;
// Sightings that make a person's track trustworthy: half a second.
constexpr long kEstablishedSightings = 15;
// A person's colour histogram follows the latest sightings this fast.
constexpr double kColourRate = 0.1;
// And its height this fast (the latest sightings matter: a person may sit).
constexpr double kHeightRate = 0.2;
// Share of the colour in a reclaim's score (the rest is the nearness).
constexpr double kColourShare = 0.3;
// Taking a split's nodes the other way round must gain this much
// (millimetres of position error; one unit of colour similarity is worth a
// metre).
constexpr double kSwapMargin = 150.0;
constexpr double kColourMillimetres = 1000.0;
// A millimetre of height error counts as half a millimetre of position error
// (a height is measured better than a place, but a detection that cuts a
// person's head off makes them shorter).
constexpr double kHeightShare = 0.5;

double distance(const cv::Point3f& a, const cv::Point3f& b)
{
    const cv::Point3f d = a - b;
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
}

// 0 where either height is unknown.
double heightError(float measured, float remembered)
{
    return measured > 0 && remembered > 0 ? std::fabs(double(measured) - double(remembered)) : 0.0;
}

} // namespace

bool PersonMemory::Person::paceKnown() const
{
    return track.size() >= 2 && track.back().first - track.front().first >= kPaceSpanMs;
}

cv::Point3f PersonMemory::Person::pace() const
{
    // The mean place of the later half of the track against that of the
    // earlier half: a detection's place jitters by a decimetre or two from
    // one frame to the next, which over a few frames would read as a run.
    const std::size_t half = track.size() / 2;
    if (!paceKnown())
        return cv::Point3f(0, 0, 0);
    cv::Point3f early(0, 0, 0), late(0, 0, 0);
    double earlyMs = 0, lateMs = 0;
    for (std::size_t k = 0; k < half; ++k) {
        early += track[k].second;
        earlyMs += double(track[k].first);
        late += track[track.size() - 1 - k].second;
        lateMs += double(track[track.size() - 1 - k].first);
    }
    const double span = (lateMs - earlyMs) / double(half);
    if (span <= 0)
        return cv::Point3f(0, 0, 0);
    cv::Point3f pace = (late - early) * float(1.0 / (double(half) * span));
    const double speed = std::sqrt(double(pace.dot(pace)));
    if (speed > kMaxPace)
        pace *= float(kMaxPace / speed);
    return pace;
}

cv::Point3f PersonMemory::extrapolated(const cv::Point3f& from, const cv::Point3f& pace, std::int64_t ms)
{
    return from + pace * float(std::clamp<std::int64_t>(ms, 0, kExtrapolateMs));
}

double PersonMemory::gate(std::int64_t unseenMs)
{
    return std::min(kMaxRadius, kBaseRadius + kRadiusGrowth * double(std::max<std::int64_t>(unseenMs, 0)) / 1000.0);
}

double PersonMemory::colourSimilarity(const std::vector<double>& a, const std::vector<double>& b)
{
    // Unknown colours neither help nor harm.
    if (a.empty() || b.empty())
        return 0.5;
    return double(CommonLTT::simiBwTwoHst(a, b));
}

void PersonMemory::seen(const std::vector<Sighting>& frame, std::int64_t ms)
{
    std::set<unsigned int> present;
    for (const Sighting& s : frame)
        present.insert(s.ident);
    // Persons out of sight from this frame on: carried by the nearest person
    // seen both in the frame before and in this one, when near enough.
    for (auto& entry : m_persons) {
        Person& p = entry.second;
        if (p.lost || present.count(entry.first))
            continue;
        p.lost = true;
        double nearest = kCarryRadius;
        for (const Sighting& s : frame) {
            const auto other = m_persons.find(s.ident);
            if (other == m_persons.end() || other->second.lost || other->first == entry.first)
                continue;
            const double d = distance(other->second.last(), p.last());
            if (d < nearest) {
                nearest = d;
                p.carrier = s.ident;
                p.carrierAtLoss = other->second.last();
                p.carrierPace = other->second.pace();
                p.carrierPaceKnown = other->second.paceKnown();
                p.carrierHeight = other->second.height;
            }
        }
    }
    for (const Sighting& s : frame) {
        Person& p = m_persons[s.ident];
        if (!p.track.empty() && p.lastMs() >= ms)
            continue; // one sighting per frame
        if (p.lost) {
            // Back in sight: the pace before the gap means nothing now.
            p.track.clear();
            p.lost = false;
            p.carrier = 0;
        }
        p.track.emplace_back(ms, s.position);
        ++p.sightings;
        while (p.track.size() > kTrackPoints)
            p.track.pop_front();
        p.height = p.track.size() == 1 || p.height <= 0 ? s.height : p.height + kHeightRate * (s.height - p.height);
        if (p.colour.size() != s.colour.size() || p.colour.empty()) {
            p.colour = s.colour;
        } else {
            for (std::size_t k = 0; k < s.colour.size(); ++k)
                p.colour[k] += kColourRate * (s.colour[k] - p.colour[k]);
        }
    }
    // Forget the persons unseen too long (longer for one whose carrier is
    // still in sight), then the longest unseen beyond the capacity.
    for (auto it = m_persons.begin(); it != m_persons.end();) {
        const Person& p = it->second;
        const auto carrier = p.carrier != 0 ? m_persons.find(p.carrier) : m_persons.end();
        const bool carried = carrier != m_persons.end() && !carrier->second.lost;
        const std::int64_t limit = carried ? kCarriedMemoryMs : kMemoryMs;
        it = ms - p.lastMs() > limit ? m_persons.erase(it) : std::next(it);
    }
    while (m_persons.size() > kCapacity) {
        auto oldest = m_persons.begin();
        for (auto it = m_persons.begin(); it != m_persons.end(); ++it)
            if (it->second.lastMs() < oldest->second.lastMs())
                oldest = it;
        m_persons.erase(oldest);
    }
}

double PersonMemory::distanceToExpected(const Person& p, const cv::Point3f& at, std::int64_t ms) const
{
    const std::int64_t unseen = ms - p.lastMs();
    double d = distance(at, extrapolated(p.last(), p.pace(), unseen));
    // Where they stood when last seen: a person who stops behind another.
    d = std::min(d, distance(at, p.last()));
    if (p.carrier != 0) {
        const auto carrier = m_persons.find(p.carrier);
        if (carrier != m_persons.end() && !carrier->second.lost)
            d = std::min(d, distance(at, carrier->second.last() + (p.last() - p.carrierAtLoss)));
    }
    return d;
}

std::vector<unsigned int> PersonMemory::reclaim(const std::vector<Sighting>& detections, std::int64_t ms,
                                                const std::set<unsigned int>& taken) const
{
    std::vector<std::tuple<double, std::size_t, unsigned int>> pairs; // score, detection, person
    for (std::size_t k = 0; k < detections.size(); ++k)
        for (const auto& entry : m_persons) {
            const Person& p = entry.second;
            if (taken.count(entry.first) || p.lastMs() >= ms)
                continue;
            const double radius = gate(ms - p.lastMs());
            const double d = distanceToExpected(p, detections[k].position, ms);
            if (d > radius)
                continue;
            const double score = (1.0 - kColourShare) * (1.0 - d / radius) +
                                 kColourShare * colourSimilarity(detections[k].colour, p.colour);
            pairs.emplace_back(score, k, entry.first);
        }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<unsigned int> given(detections.size(), 0u);
    std::set<unsigned int> used;
    for (const auto& pair : pairs) {
        const std::size_t k = std::get<1>(pair);
        const unsigned int ident = std::get<2>(pair);
        if (given[k] != 0 || used.count(ident))
            continue;
        given[k] = ident;
        used.insert(ident);
    }
    return given;
}

bool PersonMemory::pairedTheOtherWay(unsigned int returning, unsigned int carrier, const Sighting& atReturning,
                                     const Sighting& atCarrier, std::int64_t ms) const
{
    const auto r = m_persons.find(returning);
    // A person seen only a few frames (as a piece of another's detection
    // may be) does not overturn the links.
    if (r == m_persons.end() || r->second.carrier != carrier || carrier == 0 ||
        r->second.sightings < kEstablishedSightings)
        return false;
    const Person& p = r->second;
    // Both as they went on before the one was hidden: the carrier's own
    // statistics since then are those of the two together.
    // One whose pace was not known then (just back in sight themselves) is
    // taken to have kept the other's: the two were together.
    const std::int64_t since = ms - p.lastMs();
    const cv::Point3f returningPace = p.paceKnown() || !p.carrierPaceKnown ? p.pace() : p.carrierPace;
    const cv::Point3f carrierPace = p.carrierPaceKnown || !p.paceKnown() ? p.carrierPace : p.pace();
    const cv::Point3f expectedReturning = extrapolated(p.last(), returningPace, since);
    const cv::Point3f expectedCarrier = extrapolated(p.carrierAtLoss, carrierPace, since);
    const auto cost = [&](const Sighting& returningSide, const Sighting& carrierSide) {
        return distance(returningSide.position, expectedReturning) + distance(carrierSide.position, expectedCarrier) +
               kHeightShare * (heightError(returningSide.height, p.height) + heightError(carrierSide.height, p.carrierHeight)) -
               kColourMillimetres * colourSimilarity(returningSide.colour, p.colour);
    };
    const double asGiven = cost(atReturning, atCarrier);
    const double swapped = cost(atCarrier, atReturning);
    return swapped + kSwapMargin < asGiven;
}

bool PersonMemory::fitsBetter(unsigned int ident, const Sighting& given, const Sighting& other, std::int64_t ms) const
{
    const auto found = m_persons.find(ident);
    if (found == m_persons.end())
        return false;
    const Person& p = found->second;
    const cv::Point3f expected = extrapolated(p.last(), p.pace(), ms - p.lastMs());
    const auto cost = [&](const Sighting& s) {
        return distance(s.position, expected) + kHeightShare * heightError(s.height, p.height) -
               kColourMillimetres * colourSimilarity(s.colour, p.colour);
    };
    return cost(other) + kSwapMargin < cost(given);
}

unsigned int PersonMemory::carrierOf(unsigned int ident) const
{
    const auto p = m_persons.find(ident);
    return p == m_persons.end() || !p->second.lost ? 0u : p->second.carrier;
}

std::int64_t PersonMemory::unseenFor(unsigned int ident, std::int64_t ms) const
{
    const auto p = m_persons.find(ident);
    return p == m_persons.end() ? -1 : ms - p->second.lastMs();
}

} // namespace ltt
