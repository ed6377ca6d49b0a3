// Agents: construction, attribute histories by frame, frames seen.

#include "CSAgent.h"
#include "CSAllTypes.h"
#include "CSComponent.h"

#include <gtest/gtest.h>

namespace {

// The history size is one static for all agents and tests below change it, so it is saved and put
// back around each test; otherwise a later test would trim by the wrong size.
class Agents : public testing::Test
{
protected:
    void SetUp() override { m_saved = CSAgent::m_historySize; }
    void TearDown() override { CSAgent::m_historySize = m_saved; }
    int m_saved = 1;
};

std::vector<int> historyFrames(CSSharedPtr<CSBasicType> const& value)
{
    std::vector<int> frames;
    for (auto const& entry : value->h_value)
        frames.push_back(entry.first);
    return frames;
}

// The cast is unchecked: the value must be non-null and hold a CSInt.
int intAt(CSSharedPtr<CSBasicType> const& value)
{
    return static_cast<CSInt*>(value.get())->m_value;
}

} // namespace

TEST_F(Agents, Construction)
{
    CSAgent mobile(12, false);
    EXPECT_EQ(mobile.Type, "Agent");
    EXPECT_EQ(mobile.m_id, 12);
    ASSERT_TRUE(mobile.m_idValue);
    EXPECT_EQ(mobile.m_idValue->m_value, 12);
    EXPECT_FALSE(mobile.m_constant);
    EXPECT_FALSE(mobile.m_chosen);
    EXPECT_EQ(mobile.m_confidence, 1.0);
    EXPECT_TRUE(mobile.m_className.empty());
    EXPECT_TRUE(mobile.m_attributes.empty());

    EXPECT_TRUE(CSAgent(3, true).m_constant);

    // The constructor taking a class name finds the constancy in the static table, where the one
    // above takes it as an argument.
    CSAgent::m_constantObjects["Seat"] = true;
    CSAgent seat("Seat", 4);
    EXPECT_EQ(seat.Type, "Seat");
    EXPECT_TRUE(seat.m_constant);
    CSAgent unknown("Lamp", 5);
    EXPECT_FALSE(unknown.m_constant);
    // Looking up an unknown class leaves an entry for it, so both names are erased below from the
    // shared table.
    EXPECT_EQ(CSAgent::m_constantObjects.count("Lamp"), 1u);
    CSAgent::m_constantObjects.erase("Seat");
    CSAgent::m_constantObjects.erase("Lamp");

    CSComponent component;
    EXPECT_EQ(component.Type, "Component");
    EXPECT_FALSE(component.m_constant);
    EXPECT_FALSE(component.m_idValue);
}

// The bound counts replaced values, not the current one. With size 2 and frames 1 to 5, the set at
// frame 5 files 104 under 4 and drops frame 2, leaving 3 and 4 behind the current 105.
TEST_F(Agents, HistoryIsTrimmedToHistorySize)
{
    struct Case {
        int historySize;
        std::vector<int> frames; // frames at which values 100+frame are set
        int current;
        std::vector<int> history;
    };
    std::vector<Case> cases = {
        {1, {5, 6, 7}, 107, {6}},
        {10, {5, 6, 7}, 107, {5, 6}},
        {2, {1, 2, 3, 4, 5}, 105, {3, 4}},
        {3, {1}, 101, {}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.historySize);
        CSAgent::m_historySize = c.historySize;
        CSAgent agent(1, false);
        for (int frame : c.frames)
            agent.set("Posture", std::make_shared<CSInt>(100 + frame), frame);
        CSSharedPtr<CSBasicType> current = agent.get("Posture");
        ASSERT_TRUE(current);
        EXPECT_EQ(intAt(current), c.current);
        EXPECT_EQ(current->m_frame, c.frames.back());
        EXPECT_EQ(historyFrames(current), c.history);
        // Values were made as 100 plus their frame, so this shows that each is filed under the
        // frame it was set at, not the one that replaced it.
        for (auto const& entry : current->h_value) {
            EXPECT_EQ(intAt(entry.second), 100 + entry.first);
            EXPECT_TRUE(entry.second->h_value.empty()) << "historic values carry no history";
        }
    }
}

TEST_F(Agents, SetKeepsIncomingHistoryOnlyTheFirstTime)
{
    CSAgent::m_historySize = 5;
    CSAgent agent(1, false);
    auto first = std::make_shared<CSInt>(1);
    first->h_value[0] = std::make_shared<CSInt>(0);
    agent.set("Posture", first, 3);
    EXPECT_TRUE(first->m_isSet);
    EXPECT_EQ(historyFrames(first), (std::vector<int>{0}));

    auto second = std::make_shared<CSInt>(2);
    agent.set("Posture", second, 4);
    EXPECT_FALSE(second->m_isSet);
    EXPECT_EQ(historyFrames(second), (std::vector<int>{0, 3}));
    // The history moves on to the new value instead of being copied, so the replaced one is left
    // with none.
    EXPECT_TRUE(first->h_value.empty());

    // A second set in the same frame files the replaced value under it.
    auto third = std::make_shared<CSInt>(3);
    agent.set("Posture", third, 4);
    EXPECT_EQ(historyFrames(third), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(intAt(third->h_value[4]), 2);

    // The current object stored again does not enter its own history.
    agent.set("Posture", third, 5);
    EXPECT_EQ(historyFrames(third), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(third->m_frame, 5);

    // A replaced value stored again leaves the history it was filed in.
    agent.set("Posture", first, 6);
    // Before this set, third held 0, 3 and 4, with first under 3. Filing third under 5 and taking
    // first out of 3 leaves 0, 4 and 5.
    EXPECT_EQ(historyFrames(first), (std::vector<int>{0, 4, 5}));
    // Shared pointers could not free a value that sits in its own history.
    for (auto const& entry : first->h_value)
        EXPECT_NE(entry.second, first);
}

TEST_F(Agents, GetOnMissingAttributes)
{
    CSAgent agent(1, false);
    EXPECT_FALSE(agent.get("Posture"));
    // A failed get without a frame leaves a null entry in the map, so a key being present does not
    // mean there is a value.
    ASSERT_EQ(agent.m_attributes.count("Posture"), 1u);
    EXPECT_FALSE(agent.m_attributes["Posture"]);
    EXPECT_FALSE(agent.get("Speed", 4));

    // An entry left empty by get takes the next set as a first value.
    auto value = std::make_shared<CSInt>(2);
    agent.set("Posture", value, 8);
    EXPECT_EQ(agent.get("Posture").get(), value.get());
    EXPECT_TRUE(value->m_isSet);
    EXPECT_TRUE(value->h_value.empty());

    CSAgent::m_historySize = 3;
    agent.set("Posture", std::make_shared<CSInt>(3), 9);
    // The set at 9 filed the old object itself under 8. Frame 7 has no entry and gives null, not
    // the nearest value.
    EXPECT_EQ(agent.get("Posture", 8).get(), value.get());
    EXPECT_FALSE(agent.get("Posture", 7));
}

TEST_F(Agents, SetTypeCopiesTheClassName)
{
    CSAgent agent(1, false);
    agent.setType(std::make_shared<CSString>("Person"), 2);
    EXPECT_EQ(agent.m_className, "Person");
    ASSERT_TRUE(agent.get("Type"));
    EXPECT_EQ(agent.get("Type")->m_type, "STRING");
    EXPECT_TRUE(agent.getAll("Type").empty());
}

TEST_F(Agents, FramesSeenAreBounded)
{
    CSAgent::m_historySize = 2;
    CSAgent agent(1, false);
    for (int frame : {3, 4, 2})
        agent.setFrameID(frame);
    // With 3 and 4 kept and room for two, the smaller frame 2 is dropped at once, yet it still
    // becomes the last frame.
    EXPECT_EQ(agent.m_lastFrame, 2);
    EXPECT_EQ(agent.m_frames, (std::map<int, int>{{3, 1}, {4, 1}}));

    // A frame already kept neither adds an entry nor raises its value of 1; frame 6 then pushes
    // out 3.
    agent.setFrameID(4);
    EXPECT_EQ(agent.m_frames.size(), 2u);
    agent.setFrameID(6);
    EXPECT_EQ(agent.m_frames, (std::map<int, int>{{4, 1}, {6, 1}}));
}
