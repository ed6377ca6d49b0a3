#include "ltt/PersonMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using ltt::PersonMemory;

namespace {

constexpr std::int64_t kFrameMs = 33;

PersonMemory::Sighting at(unsigned int ident, float x, float z, std::vector<double> colour = {}, float height = 0)
{
    PersonMemory::Sighting s;
    s.ident = ident;
    s.position = cv::Point3f(x, 0, z);
    s.colour = std::move(colour);
    s.height = height;
    return s;
}

// Three channels of two bins each, every channel summing to 1.
std::vector<double> colour(double first)
{
    return {first, 1 - first, first, 1 - first, first, 1 - first};
}

// Person 1 walks along x at `pace` millimetres per frame for `frames` frames
// from x = 0 (z = 3000); returns the time of the last frame.
std::int64_t walk(PersonMemory& memory, float pace, int frames)
{
    for (int f = 0; f < frames; ++f)
        memory.seen({at(1, pace * float(f), 3000)}, f * kFrameMs);
    return (frames - 1) * kFrameMs;
}

} // namespace

// A person out of sight is brought back by a detection where their pace or
// their last place leads, within a gate that widens with the time unseen,
// and only while remembered.
TEST(PersonMemory, BringsBackAPersonWhereTheyAreExpected)
{
    struct Case
    {
        const char* what;
        std::int64_t unseenMs;
        float x; // the detection, from the person's last place
        unsigned int expected;
    };
    const Case cases[] = {
        {"on their way after a second", 1000, 1000, 1},
        {"where they stopped", 1000, 0, 1},
        {"just after, beside them", kFrameMs, 400, 1},
        {"just after, beyond the gate", kFrameMs, 900, 0},
        {"backwards, far", 1000, -1400, 0},
        {"on their way, but forgotten", PersonMemory::kMemoryMs + kFrameMs, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonMemory memory;
        // 1 m/s: 33 mm per frame.
        const std::int64_t last = walk(memory, 33, 20);
        const float lastX = 33 * 19;
        // Frames without the person until the detection.
        for (std::int64_t t = last + kFrameMs; t < last + c.unseenMs; t += kFrameMs)
            memory.seen({}, t);
        const std::int64_t now = last + c.unseenMs;
        EXPECT_EQ(memory.reclaim({at(0, lastX + c.x, 3000)}, now, {}), std::vector<unsigned int>{c.expected});
    }
}

TEST(PersonMemory, EachPersonOnceAndNeverOneContinued)
{
    PersonMemory memory;
    memory.seen({at(1, 0, 3000), at(2, 2000, 3000)}, 0);
    memory.seen({}, kFrameMs);
    // Both detections near person 1: the nearer takes them.
    EXPECT_EQ(memory.reclaim({at(0, 300, 3000), at(0, 100, 3000)}, 2 * kFrameMs, {}),
              (std::vector<unsigned int>{0, 1}));
    // Person 1 continued in this frame: nobody brought back.
    EXPECT_EQ(memory.reclaim({at(0, 100, 3000)}, 2 * kFrameMs, {1}), std::vector<unsigned int>{0});
    // Two at the same distance: the one dressed alike.
    memory.seen({at(1, 0, 3000, colour(0.9)), at(2, 600, 3000, colour(0.1))}, 3 * kFrameMs);
    memory.seen({}, 4 * kFrameMs);
    EXPECT_EQ(memory.reclaim({at(0, 300, 3000, colour(0.1))}, 5 * kFrameMs, {}), std::vector<unsigned int>{2});
}

// Two people walk together; one goes out of sight beside the other (the
// detection holds them as one) while the two walk on 6 m in 10 s, further
// than the hidden one's own pace leads and longer than a person out of sight
// is remembered alone: they are expected beside their carrier.
TEST(PersonMemory, APersonHiddenBesideAnotherIsCarriedAlong)
{
    PersonMemory memory;
    std::int64_t t = 0;
    for (int f = 0; f < 10; ++f, t += kFrameMs)
        memory.seen({at(1, 0, 3000 + 20.0f * float(f)), at(2, 500, 3000 + 20.0f * float(f))}, t);
    const float z0 = 3000 + 20.0f * 9;
    // Person 1 alone (at the middle of the two) for 300 frames.
    for (int f = 1; f <= 300; ++f, t += kFrameMs)
        memory.seen({at(1, 250, z0 + 20.0f * float(f))}, t);
    ASSERT_GT(memory.unseenFor(2, t), PersonMemory::kMemoryMs);
    EXPECT_EQ(memory.carrierOf(2), 1u);
    EXPECT_EQ(memory.carrierOf(1), 0u);
    const float z = z0 + 20.0f * 300;
    EXPECT_EQ(memory.reclaim({at(0, 750, z)}, t, {1}), std::vector<unsigned int>{2});
    // Once the carrier is out of sight too, the hidden one is forgotten.
    memory.seen({}, t);
    EXPECT_EQ(memory.unseenFor(2, t + kFrameMs), -1);
}

// Where the two come apart, the pairing that keeps what each did before:
// side by side they stay on their sides; crossing, each goes on its way;
// one behind the other, standing, the heights tell them apart.
TEST(PersonMemory, SplitPairingFollowsWhatEachDidBefore)
{
    struct Case
    {
        const char* what;
        float paceCarrier, paceHidden; // along x, millimetres per frame
        float startCarrier, startHidden;
        float splitCarrier, splitHidden; // true places along x at the split
        double colourCarrier, colourHidden;
        float heightCarrier, heightHidden;
    };
    const Case cases[] = {
        {"side by side", 0, 0, 0, 500, 0, 500, 0.8, 0.2, 1700, 1700},
        {"crossing, dressed alike", 30, -30, -450, 450, 600, -600, 0.5, 0.5, 1700, 1700},
        {"one behind the other", 0, 0, 0, 0, 0, 100, 0.5, 0.5, 1550, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonMemory memory;
        std::int64_t t = 0;
        // Carrier 1 and hidden 2 walk along z, and along x at their paces.
        for (int f = 0; f < 15; ++f, t += kFrameMs)
            memory.seen({at(1, c.startCarrier + c.paceCarrier * float(f), 3000 + 20.0f * float(f),
                            colour(c.colourCarrier), c.heightCarrier),
                         at(2, c.startHidden + c.paceHidden * float(f), 3000 + 20.0f * float(f),
                            colour(c.colourHidden), c.heightHidden)},
                        t);
        // The two as one: the middle colour, the taller one's height.
        for (int f = 15; f < 30; ++f, t += kFrameMs)
            memory.seen({at(1, 0, 3000 + 20.0f * float(f), colour(0.5), std::max(c.heightCarrier, c.heightHidden))}, t);
        ASSERT_EQ(memory.carrierOf(2), 1u);
        const float z = 3000 + 20.0f * 30;
        const PersonMemory::Sighting carrierSide = at(0, c.splitCarrier, z, colour(c.colourCarrier), c.heightCarrier);
        const PersonMemory::Sighting hiddenSide = at(0, c.splitHidden, z, colour(c.colourHidden), c.heightHidden);
        EXPECT_FALSE(memory.pairedTheOtherWay(2, 1, hiddenSide, carrierSide, t));
        EXPECT_TRUE(memory.pairedTheOtherWay(2, 1, carrierSide, hiddenSide, t));
        // Only for the person who carried them.
        EXPECT_FALSE(memory.pairedTheOtherWay(2, 3, carrierSide, hiddenSide, t));
    }
    // A person seen in a few frames only (a piece of the other's detection)
    // never overturns the links.
    PersonMemory memory;
    std::int64_t t = 0;
    for (int f = 0; f < 15; ++f, t += kFrameMs)
        memory.seen(f < 10 ? std::vector<PersonMemory::Sighting>{at(1, 0, 3000)}
                           : std::vector<PersonMemory::Sighting>{at(1, 0, 3000), at(2, 500, 3000)},
                    t);
    memory.seen({at(1, 0, 3000)}, t);
    ASSERT_EQ(memory.carrierOf(2), 1u);
    EXPECT_FALSE(memory.pairedTheOtherWay(2, 1, at(0, 0, 3000), at(0, 500, 3000), t + kFrameMs));
}

TEST(PersonMemory, StaysWithinItsCapacity)
{
    PersonMemory memory;
    std::int64_t t = 0;
    for (unsigned int ident = 1; ident <= 3 * PersonMemory::kCapacity; ++ident, t += kFrameMs)
        memory.seen({at(ident, float(ident) * 3000, 3000)}, t);
    EXPECT_EQ(memory.size(), PersonMemory::kCapacity);
    // The latest are kept.
    EXPECT_EQ(memory.unseenFor(3 * PersonMemory::kCapacity, t), kFrameMs);
    EXPECT_EQ(memory.unseenFor(1, t), -1);
}
