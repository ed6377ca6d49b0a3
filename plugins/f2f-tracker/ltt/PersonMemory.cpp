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
// A person's colour histogram follows the latest sightings this fast.
constexpr double kColourRate = 0.1;
// Share of the colour in a reclaim's score (the rest is the nearness).
constexpr double kColourShare = 0.3;
// Pairing a split the other way round must gain this much (millimetres of
// position error; one unit of colour similarity is worth a metre).
constexpr double kSwapMargin = 150.0;
constexpr double kColourMillimetres = 1000.0;

double distance(const cv::Point3f& a, const cv::Point3f& b)
{
    const cv::Point3f d = a - b;
    return std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
}

} // namespace

cv::Point3f PersonMemory::Person::pace() const
{
    const std::int64_t span = track.back().first - track.front().first;
    if (span <= 0)
        return cv::Point3f(0, 0, 0);
    return (track.back().second - track.front().second) * float(1.0 / double(span));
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
    for (const Sighting& s : frame) {
        present.insert(s.ident);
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
        while (p.track.size() > kTrackPoints)
            p.track.pop_front();
        if (p.colour.size() != s.colour.size() || p.colour.empty()) {
            p.colour = s.colour;
        } else {
            for (std::size_t k = 0; k < s.colour.size(); ++k)
                p.colour[k] += kColourRate * (s.colour[k] - p.colour[k]);
        }
    }
    // Persons out of sight from this frame on: carried by the nearest person
    // still seen, when near enough.
    for (auto& entry : m_persons) {
        Person& p = entry.second;
        if (p.lost || present.count(entry.first))
            continue;
        p.lost = true;
        double nearest = kCarryRadius;
        for (const Sighting& s : frame) {
            const auto other = m_persons.find(s.ident);
            // The carrier as it was in the frame before.
            if (other == m_persons.end() || other->second.track.size() < 2)
                continue;
            const auto before = other->second.track[other->second.track.size() - 2];
            const double d = distance(before.second, p.last());
            if (d < nearest) {
                nearest = d;
                p.carrier = s.ident;
                p.carrierAtLoss = before.second;
                Person copy = other->second;
                copy.track.pop_back();
                p.carrierPace = copy.pace();
            }
        }
    }
    // Forget the persons unseen too long, then the longest unseen beyond the
    // capacity.
    for (auto it = m_persons.begin(); it != m_persons.end();)
        it = ms - it->second.lastMs() > kMemoryMs ? m_persons.erase(it) : std::next(it);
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
    if (r == m_persons.end() || r->second.carrier != carrier || carrier == 0)
        return false;
    const Person& p = r->second;
    // Both as they went on before the one was hidden: the carrier's own
    // statistics since then are those of the two together.
    const std::int64_t since = ms - p.lastMs();
    const cv::Point3f expectedReturning = extrapolated(p.last(), p.pace(), since);
    const cv::Point3f expectedCarrier = extrapolated(p.carrierAtLoss, p.carrierPace, since);
    const double asGiven = distance(atReturning.position, expectedReturning) +
                           distance(atCarrier.position, expectedCarrier) -
                           kColourMillimetres * colourSimilarity(atReturning.colour, p.colour);
    const double swapped = distance(atCarrier.position, expectedReturning) +
                           distance(atReturning.position, expectedCarrier) -
                           kColourMillimetres * colourSimilarity(atCarrier.colour, p.colour);
    return swapped + kSwapMargin < asGiven;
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
