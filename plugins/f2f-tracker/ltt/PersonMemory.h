#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace ltt {

// What the long-term stage remembers of the persons it tracks, so that a
// person it stopped continuing takes their identifier back when a detection
// shows up where they are expected: out from behind another person, out of a
// detection that held two people walking together, or after a change of
// shape too fast for the frame-to-frame links (lying, sitting up, standing
// up).
//
// A person not seen in a frame is expected either where their own pace leads
// them, or, when they went out of sight beside another tracked person (a
// "carrier", who hid them or was merged with them), beside that person as
// they were then. The gate widens with the time since they were last seen.
//
// Bounded: at most kCapacity persons, each forgotten kMemoryMs after it was
// last seen (kCarriedMemoryMs while their carrier stays in sight: two people
// standing together, one behind the other). Times are milliseconds on any
// one clock; positions and heights millimetres.
class PersonMemory
{
public:
    static constexpr std::size_t kCapacity = 32;
    static constexpr std::int64_t kMemoryMs = 8000;
    static constexpr std::int64_t kCarriedMemoryMs = 60000;
    // A position is extrapolated at the person's pace for at most this long.
    static constexpr std::int64_t kExtrapolateMs = 1500;
    // Gate on the distance to an expected position: kBaseRadius, widening
    // by kRadiusGrowth per second unseen, up to kMaxRadius.
    static constexpr double kBaseRadius = 600.0;
    static constexpr double kRadiusGrowth = 600.0;
    static constexpr double kMaxRadius = 1500.0;
    // A person who goes out of sight this near another is carried by them.
    static constexpr double kCarryRadius = 1200.0;

    struct Sighting
    {
        unsigned int ident = 0;
        cv::Point3f position;
        float height = 0;           // 0: unknown
        std::vector<double> colour; // histogram, may be empty
    };

    // The persons a frame continued or started (every one of them: a person
    // left out counts as not seen), at time `ms`.
    void seen(const std::vector<Sighting>& frame, std::int64_t ms);

    // For each detection of a frame at `ms` that continued nobody, the
    // identifier of the remembered person it brings back, 0 for none. A
    // person of `taken` (continued in the frame) is never given; each person
    // at most once, best placed pairs first.
    std::vector<unsigned int> reclaim(const std::vector<Sighting>& detections, std::int64_t ms,
                                      const std::set<unsigned int>& taken) const;

    // Two detections of one frame that go to `returning` (a person back in
    // sight) and to the person who carried them: whether the other way round
    // fits better what both did before they were hidden (each one's position
    // then and pace, their heights then, and the hidden one's colours).
    // Never for a person seen in fewer than half a second's frames. False when `returning` was not
    // carried by `carrier`.
    bool pairedTheOtherWay(unsigned int returning, unsigned int carrier, const Sighting& atReturning,
                           const Sighting& atCarrier, std::int64_t ms) const;

    // Two detections of one frame that both come from person `ident`'s
    // last detection (it split): whether `other` fits the person (where their
    // pace leads, their height, their colours) better than `given`, the one
    // the frame-to-frame links chose.
    bool fitsBetter(unsigned int ident, const Sighting& given, const Sighting& other, std::int64_t ms) const;

    // The person who carried `ident` since they went out of sight; 0 for none.
    unsigned int carrierOf(unsigned int ident) const;
    // Milliseconds since `ident` was last seen; -1 for a person not known.
    std::int64_t unseenFor(unsigned int ident, std::int64_t ms) const;
    std::size_t size() const { return m_persons.size(); }

private:
    struct Person
    {
        std::deque<std::pair<std::int64_t, cv::Point3f>> track; // latest positions, oldest first
        std::vector<double> colour;
        float height = 0;
        long sightings = 0;
        bool lost = false;
        // Set when the person went out of sight beside a carrier: the carrier,
        // and the carrier's position, pace and height then.
        unsigned int carrier = 0;
        cv::Point3f carrierAtLoss;
        cv::Point3f carrierPace;
        bool carrierPaceKnown = false;
        float carrierHeight = 0;

        std::int64_t lastMs() const { return track.back().first; }
        cv::Point3f last() const { return track.back().second; }
        // Whether the track kept is long enough to read a pace from.
        bool paceKnown() const;
        // Millimetres per millisecond over the track kept, at most a brisk
        // walk; 0 when not known.
        cv::Point3f pace() const;
    };

    // Distance from `at` to the nearest place the person may be at `ms`.
    double distanceToExpected(const Person& p, const cv::Point3f& at, std::int64_t ms) const;
    static double gate(std::int64_t unseenMs);
    static cv::Point3f extrapolated(const cv::Point3f& from, const cv::Point3f& pace, std::int64_t ms);
    static double colourSimilarity(const std::vector<double>& a, const std::vector<double>& b);

    std::map<unsigned int, Person> m_persons;
};

} // namespace ltt
