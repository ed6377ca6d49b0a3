#include "ltt/PersonMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using ltt::PersonMemory;

namespace {

constexpr std::int64_t kFrameMs = 33;

PersonMemory::Sighting at(unsigned int ident, float x, float z, std::vector<double> colour = {})
{
    PersonMemory::Sighting s;
    s.ident = ident;
    s.position = cv::Point3f(x, 0, z);
    s.colour = std::move(colour);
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
// detection holds them as one) while the two walk on 3 m, further than the
// hidden one's own pace leads: they are expected beside their carrier.
TEST(PersonMemory, APersonHiddenBesideAnotherIsCarriedAlong)
{
    PersonMemory memory;
    std::int64_t t = 0;
    for (int f = 0; f < 10; ++f, t += kFrameMs)
        memory.seen({at(1, 0, 3000 + 20.0f * float(f)), at(2, 500, 3000 + 20.0f * float(f))}, t);
    const float z0 = 3000 + 20.0f * 9;
    // Person 1 alone (at the middle of the two) for 150 frames: 3 m on.
    for (int f = 1; f <= 150; ++f, t += kFrameMs)
        memory.seen({at(1, 250, z0 + 20.0f * float(f))}, t);
    EXPECT_EQ(memory.carrierOf(2), 1u);
    EXPECT_EQ(memory.carrierOf(1), 0u);
    const float z = z0 + 20.0f * 150;
    EXPECT_EQ(memory.reclaim({at(0, 750, z)}, t, {1}), std::vector<unsigned int>{2});
}

// Where the two come apart, the pairing that keeps what each did before:
// side by side they stay on their sides; crossing, each goes on its way.
TEST(PersonMemory, SplitPairingFollowsWhatEachDidBefore)
{
    struct Case
    {
        const char* what;
        float paceCarrier, paceHidden; // along x, millimetres per frame
        float startCarrier, startHidden;
        float splitCarrier, splitHidden; // true places along x at the split
    };
    const Case cases[] = {
        {"side by side", 0, 0, 0, 500, 0, 500},
        {"crossing", 30, -30, -300, 300, 600, -600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PersonMemory memory;
        std::int64_t t = 0;
        // Carrier 1 and hidden 2 walk along z, and along x at their paces.
        for (int f = 0; f < 10; ++f, t += kFrameMs)
            memory.seen({at(1, c.startCarrier + c.paceCarrier * float(f), 3000 + 20.0f * float(f), colour(0.8)),
                         at(2, c.startHidden + c.paceHidden * float(f), 3000 + 20.0f * float(f), colour(0.2))},
                        t);
        for (int f = 10; f < 25; ++f, t += kFrameMs)
            memory.seen({at(1, 0, 3000 + 20.0f * float(f), colour(0.5))}, t);
        ASSERT_EQ(memory.carrierOf(2), 1u);
        const float z = 3000 + 20.0f * 25;
        const PersonMemory::Sighting carrierSide = at(0, c.splitCarrier, z, colour(0.8));
        const PersonMemory::Sighting hiddenSide = at(0, c.splitHidden, z, colour(0.2));
        EXPECT_FALSE(memory.pairedTheOtherWay(2, 1, hiddenSide, carrierSide, t));
        EXPECT_TRUE(memory.pairedTheOtherWay(2, 1, carrierSide, hiddenSide, t));
        // Only for the person who carried them.
        EXPECT_FALSE(memory.pairedTheOtherWay(2, 3, carrierSide, hiddenSide, t));
    }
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
