// Engine values: comparisons across types, text forms, copies and time stamps.

#include "CSAllTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Ptr = CSSharedPtr<CSBasicType>;

// Builds a point list in the order given; an empty list gives a value without points. The result
// is a base pointer so that it fits the case tables.
Ptr points(std::initializer_list<CS3DDPoint> list)
{
    auto p = std::make_shared<CS3DDPoints>();
    for (CS3DDPoint const& point : list)
        p->addPoint(point);
    return p;
}

// The integer points are filled field by field after default construction, which a table entry
// cannot do inline.
Ptr ipoint2(int x, int y)
{
    auto p = std::make_shared<CS2DIPoint>();
    p->m_x = x;
    p->m_y = y;
    return p;
}

Ptr ipoint3(int x, int y, int z)
{
    auto p = std::make_shared<CS3DIPoint>();
    p->m_x = x;
    p->m_y = y;
    p->m_z = z;
    return p;
}

// One pair of values with the results of both comparisons. They are stored separately because diff
// is not simply the negation of equal: when two values cannot be compared, both return false and
// only the error text tells.
struct CompareCase {
    const char* what;
    Ptr a;
    Ptr b;
    bool equal;      // result of equal(a, b)
    bool diff;       // result of diff(a, b)
    // The same text is expected from both functions, so diff also names "operator =" in its
    // message.
    std::string err; // what both write to the standard error stream
};

} // namespace

TEST(EngineValues, EqualAndDiffAcrossTypes)
{
    auto s1 = std::make_shared<CSTimeStamp>(1, 10.0, 500.0);
    auto s2 = std::make_shared<CSTimeStamp>(2, 12.0, 0.0);
    // Same frame and times as s1 but a separate object, to show that intervals compare which
    // stamps they hold and not the times in them.
    auto s1Twin = std::make_shared<CSTimeStamp>(1, 10.0, 500.0);
    // NaN is unequal even to itself, so equal gives false and diff true without an error.
    double const nan = std::nan("");

    // Values of different types are not converted: INT 3 against DOUBLE 3.0 is an error, not a
    // match. Time stamps compare seconds and milliseconds field by field and ignore the frame: 10
    // s + 1500 ms differs from 11 s + 500 ms although both mean 11.5 s. Point lists must agree in
    // count and order. A null pointer is reported as a missing value.
    std::vector<CompareCase> cases = {
        {"int equal", std::make_shared<CSInt>(3), std::make_shared<CSInt>(3), true, false, ""},
        {"int differ", std::make_shared<CSInt>(3), std::make_shared<CSInt>(4), false, true, ""},
        {"int vs double", std::make_shared<CSInt>(3), std::make_shared<CSDouble>(3.0), false, false,
         "Error in operator =, the type INT can not be compared with the type DOUBLE\n"},
        {"double exact", std::make_shared<CSDouble>(0.5), std::make_shared<CSDouble>(0.5), true, false, ""},
        {"double nan", std::make_shared<CSDouble>(nan), std::make_shared<CSDouble>(nan), false, true, ""},
        {"bool ignores confidence", std::make_shared<CSBool>(true, 0.2), std::make_shared<CSBool>(true),
         true, false, ""},
        {"bool differ", std::make_shared<CSBool>(true), std::make_shared<CSBool>(false), false, true, ""},
        {"string bytes", std::make_shared<CSString>("Zone"), std::make_shared<CSString>("zone"), false,
         true, ""},
        {"string equal", std::make_shared<CSString>("a b"), std::make_shared<CSString>("a b"), true, false,
         ""},
        {"2D double point", std::make_shared<CS2DDPoint>(1, 2), std::make_shared<CS2DDPoint>(1, 2), true,
         false, ""},
        {"2D int point", ipoint2(1, 2), ipoint2(1, 3), false, true, ""},
        {"3D double point", std::make_shared<CS3DDPoint>(1, 2, 3), std::make_shared<CS3DDPoint>(1, 2, 4),
         false, true, ""},
        {"3D int point", ipoint3(1, 2, 3), ipoint3(1, 2, 3), true, false, ""},
        {"points same", points({{1, 2, 3}, {4, 5, 6}}), points({{1, 2, 3}, {4, 5, 6}}), true, false, ""},
        {"points order", points({{1, 2, 3}, {4, 5, 6}}), points({{4, 5, 6}, {1, 2, 3}}), false, true, ""},
        {"points count", points({{1, 2, 3}}), points({{1, 2, 3}, {4, 5, 6}}), false, true, ""},
        {"points empty", points({}), points({}), true, false, ""},
        {"stamps ignore frame", std::make_shared<CSTimeStamp>(1, 10.0, 500.0),
         std::make_shared<CSTimeStamp>(9, 10.0, 500.0), true, false, ""},
        {"stamps ms not normalised", std::make_shared<CSTimeStamp>(1, 10.0, 1500.0),
         std::make_shared<CSTimeStamp>(1, 11.0, 500.0), false, true, ""},
        {"interval same stamps", std::make_shared<CSInterval>(s1, s2), std::make_shared<CSInterval>(s1, s2),
         true, false, ""},
        {"interval equal times, other objects", std::make_shared<CSInterval>(s1, s2),
         std::make_shared<CSInterval>(s1Twin, s2), false, true, ""},
        {"accessors have no comparison here", std::make_shared<CSAccessorAgent>("p", "Position"),
         std::make_shared<CSAccessorAgent>("p", "Position"), false, false,
         "Error in operator =, the type ACCESSORAGENT is unknown\n"},
        {"missing value", std::make_shared<CSInt>(1), Ptr(), false, false,
         "Error in operator =, a value is missing\n"},
    };

    for (CompareCase const& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        EXPECT_EQ(equal(c.a, c.b), c.equal);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        // A second capture, so that the message of diff is checked apart from that of equal.
        testing::internal::CaptureStderr();
        EXPECT_EQ(diff(c.a, c.b), c.diff);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    }
}

TEST(EngineValues, TextForms)
{
    auto s1 = std::make_shared<CSTimeStamp>(1, 10.0, 500.0);
    auto s2 = std::make_shared<CSTimeStamp>(2, 12.0, 0.0);
    CSInterval interval(s1, s2);
    // An interval prints the addresses of its two stamps, which change from run to run, so the
    // expected text is built from the objects themselves. The copy in the table shares these
    // stamps and prints the same addresses.
    std::ostringstream addresses;
    addresses << static_cast<void*>(s1.get()) << " " << static_cast<void*>(s2.get()) << " ";

    struct Case {
        Ptr value;
        std::string text;
    };
    // Doubles are written with six significant digits, so the text does not always give the value
    // back: 1234567890 becomes 1.23457e+09. A boolean is followed by its confidence in brackets.
    // Each coordinate is followed by a blank, and in a point list each point by one more, hence
    // the double blanks.
    std::vector<Case> cases = {
        {std::make_shared<CSBool>(true, 0.3), "1 [0.3]"},
        {std::make_shared<CSBool>(false), "0 [1]"},
        {std::make_shared<CSInt>(-7), "-7"},
        {std::make_shared<CSDouble>(1.0 / 3.0), "0.333333"},
        {std::make_shared<CSString>("person in zone"), "person in zone"},
        {std::make_shared<CS2DDPoint>(1.5, 2), "1.5 2 "},
        {ipoint2(3, 4), "3 4 "},
        {std::make_shared<CS3DDPoint>(1, 2, 3), "1 2 3 "},
        {ipoint3(1, -2, 3), "1 -2 3 "},
        {points({{1, 2, 3}, {4, 5, 6}}), "1 2 3  4 5 6  "},
        {std::make_shared<CSTimeStamp>(5, 1234567890.0, 250.0), "1.23457e+09 250 "},
        {std::make_shared<CSInterval>(interval), addresses.str()},
        {std::make_shared<CSAccessorAgent>("p", "Position"), "toString : UNKNOWN BASIC TYPE (CSAllTypes)"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value->m_type);
        EXPECT_EQ(toString(c.value.get()), c.text);
    }

    // The stream operator knows accessors although toString does not.
    std::ostringstream accessor;
    accessor << CSAccessorAgent("p", "Position");
    EXPECT_EQ(accessor.str(), "p->Position");
}

TEST(EngineValues, ConstructionDefaultsAndKeywords)
{
    CSInt i;
    EXPECT_EQ(i.m_type, "INT");
    // An integer made without a value holds -1, so m_isSet has to be looked at to know whether a
    // value was given.
    EXPECT_EQ(i.m_value, -1);
    EXPECT_EQ(i.m_confidence, 1.0);
    EXPECT_FALSE(i.m_isSet);
    EXPECT_TRUE(i.h_value.empty());
    EXPECT_EQ(CSDouble().m_value, -1.0);
    EXPECT_FALSE(CSBool().m_value);
    EXPECT_EQ(CSBool(true, 0.4).m_confidence, 0.4);

    // These keywords are the type names that appear in the comparison errors, such as "the type
    // INT can not be compared with the type DOUBLE".
    std::vector<std::pair<Ptr, std::string>> keywords = {
        {std::make_shared<CSBool>(), "BOOL"},          {std::make_shared<CSInt>(), "INT"},
        {std::make_shared<CSDouble>(), "DOUBLE"},      {std::make_shared<CSString>(), "STRING"},
        {std::make_shared<CS2DDPoint>(), "2DDPOINT"},  {std::make_shared<CS2DIPoint>(), "2DIPOINT"},
        {std::make_shared<CS3DDPoint>(), "3DDPOINT"},  {std::make_shared<CS3DIPoint>(), "3DIPOINT"},
        {std::make_shared<CS3DDPoints>(), "3DDPOINTS"}, {std::make_shared<CSTimeStamp>(), "TIMESTAMP"},
        {std::make_shared<CSInterval>(), "INTERVAL"},  {std::make_shared<CSAccessorAgent>(), "ACCESSORAGENT"},
    };
    for (auto const& k : keywords)
        EXPECT_EQ(k.first->m_type, k.second);

    // Built from a value of another class: the source's keyword stays.
    CSDouble source(2.5);
    source.m_confidence = 0.5;
    // The cast selects construction from the base class. Type keyword and confidence come from the
    // source, so m_type does not tell the C++ class of such an object.
    CSInt fromOther(static_cast<CSBasicType const&>(source));
    EXPECT_EQ(fromOther.m_type, "DOUBLE");
    EXPECT_EQ(fromOther.m_confidence, 0.5);
}

TEST(EngineValues, CopySharesHistoricValuesButNotTheMap)
{
    CSInt original(4);
    original.m_confidence = 0.7;
    original.m_isSet = true;
    original.m_frame = 12;
    auto old = std::make_shared<CSInt>(3);
    // Stored under a key of its own, 11, independent of m_frame, which is 12.
    original.h_value[11] = old;

    CSInt copy(original);
    EXPECT_EQ(copy.m_value, 4);
    EXPECT_EQ(copy.m_confidence, 0.7);
    EXPECT_TRUE(copy.m_isSet);
    EXPECT_EQ(copy.m_frame, 0) << "the frame of storage is not copied";
    ASSERT_EQ(copy.h_value.size(), 1u);
    // The same object, not an equal one: copying duplicates the map but shares the values it
    // points to.
    EXPECT_EQ(copy.h_value[11].get(), old.get());

    // One map grows and the other shrinks; the copy ends with keys 11 and 12 and the original with
    // none, so neither change reaches the other.
    copy.h_value[12] = std::make_shared<CSInt>(5);
    original.h_value.erase(11);
    EXPECT_EQ(copy.h_value.size(), 2u);
    EXPECT_TRUE(original.h_value.empty());

    CS3DDPoints polygon;
    polygon.addPoint(CS3DDPoint(1, 2, 3));
    CS3DDPoints polygonCopy(polygon);
    // Points are held by value, unlike historic values, so changing the original leaves the copy
    // at 1.
    polygon.m_points[0].m_x = 9;
    EXPECT_EQ(polygonCopy.m_points[0].m_x, 1);

    auto a = std::make_shared<CSTimeStamp>(1, 1.0, 0.0);
    CSInterval interval(a, a);
    CSInterval intervalCopy(interval);
    // The copy keeps the same stamp object. Equality of intervals depends on that, since it
    // compares the stamps' identity.
    EXPECT_EQ(intervalCopy.m_start.get(), a.get());
    EXPECT_TRUE(intervalCopy == interval);
}

TEST(EngineValues, TimeStampArithmeticAndOrder)
{
    // a and b are the same instant, 11.5 s, written differently. The order looks at the seconds
    // first, so a < b holds, while the duration adds the milliseconds and gives 0.
    CSTimeStamp a(1, 10.0, 1500.0);
    CSTimeStamp b(2, 11.0, 500.0);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a >= b);
    EXPECT_FALSE(a == b);
    EXPECT_DOUBLE_EQ(a.duration(&b), 0.0);
    EXPECT_DOUBLE_EQ(a.duration(b), 0.0);

    CSTimeStamp c(3, 10.0, 200.0);
    auto d = std::make_shared<CSTimeStamp>(4, 12.0, 700.0);
    // The duration runs from the object to the argument: 12.7 - 10.2 = 2.5, and negative when the
    // argument is earlier. The minus operator works the other way round, left minus right.
    EXPECT_DOUBLE_EQ(c.duration(d), 2.5);
    EXPECT_DOUBLE_EQ(d->duration(&c), -2.5);
    EXPECT_DOUBLE_EQ(*d - c, 2.5);
    EXPECT_DOUBLE_EQ(*d + c, 22.9);
    EXPECT_TRUE(c < *d);
    // With equal seconds the milliseconds decide, and the different frames play no part.
    EXPECT_TRUE(CSTimeStamp(0, 10.0, 200.0) <= c);
    EXPECT_TRUE(CSTimeStamp(0, 10.0, 200.0) >= c);
    EXPECT_FALSE(CSTimeStamp(0, 10.0, 100.0) >= c);

    // An interval holds shared stamps, so c is copied into a new one while d is shared directly.
    CSInterval interval(std::make_shared<CSTimeStamp>(c), d);
    EXPECT_DOUBLE_EQ(interval.duration(), 2.5);
}

TEST(EngineValues, CalendarStampsAreLocalTimeWithTheRuleInForce)
{
    // The zone applies to the whole process, and tzset makes the C library take it over. The UTC
    // seconds expected below are right only for this zone.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    CSTimeStamp winter(7, 2024, 1, 15, 10, 30, 0, 250);
    EXPECT_EQ(winter.m_frameID, 7);
    EXPECT_EQ(winter.m_year, 2024);
    EXPECT_EQ(winter.m_ms, 250);
    // The fields are read as Paris time, so 10:30 in January is 09:30 UTC. The 250 ms are kept in
    // m_milliseconds and not added to the seconds.
    EXPECT_DOUBLE_EQ(winter.m_seconds, 1705311000.0);
    EXPECT_DOUBLE_EQ(winter.m_milliseconds, 250.0);

    // Wall-clock fields on either side of both clock changes of 2014 and in
    // summer: UTC+1 in winter, UTC+2 in summer, one second across each change.
    struct Case {
        int month, day, hour, min, sec;
        double utc;
    };
    // In March the clock jumps from 1:59:59 to 3:00:00, and the two stamps are one second apart.
    // In October the same two clock times are 7201 s apart, because the hour from 2:00 to 3:00
    // passes twice. Times within that hour are left out, as the fields alone do not say which pass
    // is meant.
    std::vector<Case> const cases = {
        {1, 15, 10, 30, 0, 1389778200.0},  // 09:30 UTC
        {3, 30, 1, 59, 59, 1396141199.0},  // last second of winter time
        {3, 30, 3, 0, 0, 1396141200.0},    // first second of summer time
        {7, 15, 10, 30, 0, 1405413000.0},  // 08:30 UTC
        {10, 26, 1, 59, 59, 1414281599.0}, // summer time, before the repeated hour
        {10, 26, 3, 0, 0, 1414288800.0},   // winter time, after it
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.min) + ":" + std::to_string(c.sec));
        CSTimeStamp stamp(1, 2014, c.month, c.day, c.hour, c.min, c.sec, 0);
        EXPECT_DOUBLE_EQ(stamp.m_seconds, c.utc);
    }

    // Out-of-range fields are normalised: month 13 is January of the next
    // year, second 60 the next minute.
    CSTimeStamp month13(1, 2023, 13, 15, 10, 30, 0, 0);
    // Only the seconds are compared, since this stamp has 0 ms and winter has 250.
    EXPECT_DOUBLE_EQ(month13.m_seconds, winter.m_seconds);
    CSTimeStamp second60(1, 2024, 1, 15, 10, 29, 60, 250);
    // 10:29:60 becomes 10:30:00 and the milliseconds match, so the stamps are equal despite frames
    // 1 and 7.
    EXPECT_TRUE(second60 == winter);
}
