// The engine value classes, and equal / diff / toString over values of any
// class. One file, so that a module that only needs the values can take it
// alone.

#include "CSAllTypes.h"

#include <ctime>
#include <iostream>
#include <sstream>

// ---------------------------------------------------------------- CSBasicType

CSBasicType::CSBasicType()
    : m_confidence(1.0), m_isSet(false), m_frame(0)
{
}

// The keyword passed here is what equal, diff and toString use to choose a cast, so each derived
// class has to hand over its own.
CSBasicType::CSBasicType(std::string const& type)
    : m_type(type), m_confidence(1.0), m_isSet(false), m_frame(0)
{
}

// The copy keeps confidence and history but not the frame, which goes back to 0 until the copy is
// stored somewhere. The history holds pointers, so both objects refer to the same past values.
CSBasicType::CSBasicType(CSBasicType const& other)
    : m_type(other.m_type), m_confidence(other.m_confidence), m_isSet(other.m_isSet),
      m_frame(0), h_value(other.h_value)
{
}

CSBasicType::~CSBasicType()
{
    h_value.clear();
}

// --------------------------------------------------------------------- CSBool

CSBool::CSBool() : CSBasicType("BOOL"), m_value(false) {}
CSBool::CSBool(bool const& value) : CSBasicType("BOOL"), m_value(value) {}
// The confidence is stored as given, without a range check; the other constructors that take no
// source object leave it at 1.
CSBool::CSBool(bool const& value, double confidence) : CSBasicType("BOOL"), m_value(value)
{
    m_confidence = confidence;
}
CSBool::CSBool(CSBool const& other) : CSBasicType(other), m_value(other.m_value)
{
    // The base copy takes over the keyword of other, so it is set again here to match the class.
    // The other copy constructors below do the same.
    m_type = "BOOL";
}
// Chosen when the argument's static type is the base class. It copies the base part, m_type
// included, and not the value, which starts at false.
CSBool::CSBool(CSBasicType const& other) : CSBasicType(other), m_value(false) {}
// Confidence, frame and history play no part in equality; this holds for all the value classes
// here.
bool CSBool::operator==(CSBool const& other) const { return m_value == other.m_value; }
bool CSBool::operator!=(CSBool const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CSBool const& value)
{
    // The only value written with its confidence: true with 0.8 gives "1 [0.8]".
    return os << value.m_value << " [" << value.m_confidence << "]";
}

// ---------------------------------------------------------------------- CSInt

CSInt::CSInt() : CSBasicType("INT"), m_value(-1) {}
CSInt::CSInt(int value) : CSBasicType("INT"), m_value(value) {}
CSInt::CSInt(CSInt const& other) : CSBasicType(other), m_value(other.m_value)
{
    m_type = "INT";
}
// Starts at 0, while the default constructor gives -1.
CSInt::CSInt(CSBasicType const& other) : CSBasicType(other), m_value(0) {}
bool CSInt::operator==(CSInt const& other) const { return m_value == other.m_value; }
bool CSInt::operator!=(CSInt const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CSInt const& value)
{
    return os << value.m_value;
}

// ------------------------------------------------------------------- CSDouble

CSDouble::CSDouble() : CSBasicType("DOUBLE"), m_value(-1.0) {}
// The confidence stays at the base value 1, and the frame stays 0 until the value is stored with
// an agent.
CSDouble::CSDouble(double value) : CSBasicType("DOUBLE"), m_value(value) {}
CSDouble::CSDouble(CSDouble const& other) : CSBasicType(other), m_value(other.m_value)
{
    m_type = "DOUBLE";
}
// As with CSInt, the value here is 0 and not the -1 of a default object.
CSDouble::CSDouble(CSBasicType const& other) : CSBasicType(other), m_value(0.0) {}
// Compares exactly, with no tolerance: the sum 0.1 + 0.2 is not equal to 0.3.
bool CSDouble::operator==(CSDouble const& other) const { return m_value == other.m_value; }
bool CSDouble::operator!=(CSDouble const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CSDouble const& value)
{
    // Uses the precision set on the stream; with the default of six digits, 0.1234567 is written
    // as 0.123457.
    return os << value.m_value;
}

// ------------------------------------------------------------------- CSString

CSString::CSString() : CSBasicType("STRING") {}
// The argument is a copy of its own, so its text can be moved into the member.
CSString::CSString(std::string value) : CSBasicType("STRING"), m_value(std::move(value)) {}
CSString::CSString(CSString const& other) : CSBasicType(other), m_value(other.m_value)
{
    m_type = "STRING";
}
// The text stays empty even if the object behind the reference is a CSString, because only the
// base part is visible here.
CSString::CSString(CSBasicType const& other) : CSBasicType(other) {}
bool CSString::operator==(CSString const& other) const { return m_value == other.m_value; }
bool CSString::operator!=(CSString const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CSString const& value)
{
    return os << value.m_value;
}

// ----------------------------------------------------------------- CS2DDPoint

CS2DDPoint::CS2DDPoint() : CSBasicType("2DDPOINT"), m_x(0.0), m_y(0.0) {}
// Coordinates are taken as they are, with no range or unit check.
CS2DDPoint::CS2DDPoint(double x, double y) : CSBasicType("2DDPOINT"), m_x(x), m_y(y) {}
CS2DDPoint::CS2DDPoint(CS2DDPoint const& other) : CSBasicType(other), m_x(other.m_x), m_y(other.m_y)
{
    m_type = "2DDPOINT";
}
CS2DDPoint::CS2DDPoint(CSBasicType const& other) : CSBasicType(other), m_x(0.0), m_y(0.0) {}
bool CS2DDPoint::operator==(CS2DDPoint const& other) const
{
    // Both coordinates have to match exactly, without rounding.
    return m_x == other.m_x && m_y == other.m_y;
}
bool CS2DDPoint::operator!=(CS2DDPoint const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CS2DDPoint const& value)
{
    // Each number is followed by a blank, the last one too, so (1.5, 2) becomes "1.5 2 ".
    return os << value.m_x << " " << value.m_y << " ";
}

// ----------------------------------------------------------------- CS2DIPoint

CS2DIPoint::CS2DIPoint() : CSBasicType("2DIPOINT"), m_x(0), m_y(0) {}
CS2DIPoint::CS2DIPoint(CS2DIPoint const& other) : CSBasicType(other), m_x(other.m_x), m_y(other.m_y)
{
    // Sets the keyword of the integer point, which compareValues keeps apart from "2DDPOINT" even
    // for the same coordinates.
    m_type = "2DIPOINT";
}
CS2DIPoint::CS2DIPoint(CSBasicType const& other) : CSBasicType(other), m_x(0), m_y(0) {}
bool CS2DIPoint::operator==(CS2DIPoint const& other) const
{
    return m_x == other.m_x && m_y == other.m_y;
}
// Defined through operator==, so a coordinate added there is covered here as well.
bool CS2DIPoint::operator!=(CS2DIPoint const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CS2DIPoint const& value)
{
    return os << value.m_x << " " << value.m_y << " ";
}

// ----------------------------------------------------------------- CS3DDPoint

CS3DDPoint::CS3DDPoint() : CSBasicType("3DDPOINT"), m_x(0.0), m_y(0.0), m_z(0.0) {}
CS3DDPoint::CS3DDPoint(double x, double y, double z)
    : CSBasicType("3DDPOINT"), m_x(x), m_y(y), m_z(z)
{
}
CS3DDPoint::CS3DDPoint(CS3DDPoint const& other)
    : CSBasicType(other), m_x(other.m_x), m_y(other.m_y), m_z(other.m_z)
{
    m_type = "3DDPOINT";
}
CS3DDPoint::CS3DDPoint(CSBasicType const& other) : CSBasicType(other), m_x(0.0), m_y(0.0), m_z(0.0) {}
bool CS3DDPoint::operator==(CS3DDPoint const& other) const
{
    // A NaN in any coordinate makes the point unequal even to itself.
    return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
}
bool CS3DDPoint::operator!=(CS3DDPoint const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CS3DDPoint const& value)
{
    // Ends with a blank, which the output of CS3DDPoints adds to with one of its own.
    return os << value.m_x << " " << value.m_y << " " << value.m_z << " ";
}

// ----------------------------------------------------------------- CS3DIPoint

CS3DIPoint::CS3DIPoint() : CSBasicType("3DIPOINT"), m_x(0), m_y(0), m_z(0) {}
CS3DIPoint::CS3DIPoint(CS3DIPoint const& other)
    : CSBasicType(other), m_x(other.m_x), m_y(other.m_y), m_z(other.m_z)
{
    m_type = "3DIPOINT";
}
// The coordinates start at 0, as in the default constructor, but confidence and history come from
// other.
CS3DIPoint::CS3DIPoint(CSBasicType const& other) : CSBasicType(other), m_x(0), m_y(0), m_z(0) {}
bool CS3DIPoint::operator==(CS3DIPoint const& other) const
{
    return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
}
bool CS3DIPoint::operator!=(CS3DIPoint const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CS3DIPoint const& value)
{
    return os << value.m_x << " " << value.m_y << " " << value.m_z << " ";
}

// ---------------------------------------------------------------- CS3DDPoints

CS3DDPoints::CS3DDPoints() : CSBasicType("3DDPOINTS") {}
// The vertices are copied by value, so later changes to either polygon do not reach the other.
CS3DDPoints::CS3DDPoints(CS3DDPoints const& other) : CSBasicType(other), m_points(other.m_points)
{
    m_type = "3DDPOINTS";
}
CS3DDPoints::CS3DDPoints(CSBasicType const& other) : CSBasicType(other) {}

bool CS3DDPoints::operator==(CS3DDPoints const& other) const
{
    // Checking the size first keeps the index below within both lists.
    if (m_points.size() != other.m_points.size())
        return false;
    // Vertices are compared position by position, so the same polygon started at another corner
    // counts as different.
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i] != other.m_points[i])
            return false;
    return true;
}
bool CS3DDPoints::operator!=(CS3DDPoints const& other) const { return !(*this == other); }

void CS3DDPoints::addPoint(CS3DDPoint point)
{
    m_points.push_back(point);
}

std::ostream& operator<<(std::ostream& os, CS3DDPoints const& value)
{
    // Every point already ends with a blank, so two blanks follow each one: (1, 2, 3) and (4, 5,
    // 6) give "1 2 3  4 5 6  ". An empty polygon writes nothing.
    for (CS3DDPoint const& point : value.m_points)
        os << point << " ";
    return os;
}

// ---------------------------------------------------------------- CSTimeStamp

CSTimeStamp::CSTimeStamp()
    : CSBasicType("TIMESTAMP"), m_frameID(0), m_year(0), m_month(0), m_day(0), m_hour(0),
      m_min(0), m_sec(0), m_ms(0), m_seconds(0.0), m_milliseconds(0.0)
{
}

CSTimeStamp::CSTimeStamp(int frameID, int year, int month, int day, int hour, int min, int sec, int ms)
    : CSBasicType("TIMESTAMP"), m_frameID(frameID), m_year(year), m_month(month), m_day(day),
      m_hour(hour), m_min(min), m_sec(sec), m_ms(ms), m_seconds(0.0), m_milliseconds(0.0)
{
    // Derives m_seconds and m_milliseconds, on which all comparisons and differences rest. It is
    // not run again by itself when a calendar field is changed later.
    computeTime();
}

// Takes the time directly and leaves the calendar fields at 0, so calling computeTime on such an
// object would replace the given time with one made from those zeros.
CSTimeStamp::CSTimeStamp(int frameID, double seconds, double milliseconds)
    : CSBasicType("TIMESTAMP"), m_frameID(frameID), m_year(0), m_month(0), m_day(0), m_hour(0),
      m_min(0), m_sec(0), m_ms(0), m_seconds(seconds), m_milliseconds(milliseconds)
{
}

// Copies the computed time along with the calendar fields instead of deriving it again, so a time
// given directly in seconds survives the copy.
CSTimeStamp::CSTimeStamp(CSTimeStamp const& other)
    : CSBasicType(other), m_frameID(other.m_frameID), m_year(other.m_year), m_month(other.m_month),
      m_day(other.m_day), m_hour(other.m_hour), m_min(other.m_min), m_sec(other.m_sec),
      m_ms(other.m_ms), m_seconds(other.m_seconds), m_milliseconds(other.m_milliseconds)
{
    m_type = "TIMESTAMP";
}

CSTimeStamp::CSTimeStamp(CSBasicType const& other)
    : CSBasicType(other), m_frameID(0), m_year(0), m_month(0), m_day(0), m_hour(0), m_min(0),
      m_sec(0), m_ms(0), m_seconds(0.0), m_milliseconds(0.0)
{
}

void CSTimeStamp::computeTime()
{
    // The current UTC break-down only serves as a template record. The
    // daylight-saving flag is left to mktime, so the fields are read with
    // the rule in force at that instant (a wall-clock time of the hour that
    // is repeated when clocks go back stays ambiguous).
    std::time_t now = std::time(nullptr);
    std::tm record;
    gmtime_r(&now, &record);
    // struct tm counts years from 1900 and months from 0: March 2024 becomes 124 and 2.
    record.tm_year = m_year - 1900;
    record.tm_mon = m_month - 1;
    record.tm_mday = m_day;
    record.tm_hour = m_hour;
    record.tm_min = m_min;
    record.tm_sec = m_sec;
    record.tm_isdst = -1;
    // mktime reads the fields as local time, so the result depends on the time zone of the
    // process. It yields -1 for a time it cannot represent. Fields out of range are carried over
    // inside record only; the members keep what was given.
    m_seconds = static_cast<double>(std::mktime(&record));
    // The milliseconds stay a separate part and are not added to m_seconds.
    m_milliseconds = static_cast<double>(m_ms);
}

// Gives the seconds from this stamp to other, negative when other is earlier. From 10 s 900 ms to
// 12 s 100 ms it is 2 + (-800) / 1000 = 1.2. The pointer is used without a test and must not be
// null.
double CSTimeStamp::duration(CSTimeStamp* other) const
{
    return (other->m_seconds - m_seconds) + (other->m_milliseconds - m_milliseconds) / 1000.0;
}

double CSTimeStamp::duration(CSTimeStamp other) const
{
    // The parameter is a local copy that lives until the call returns, so its address can be
    // passed on.
    return duration(&other);
}

double CSTimeStamp::duration(CSSharedPtr<CSTimeStamp> other) const
{
    // An empty pointer is not caught here, so the caller must pass one that holds a stamp.
    return duration(other.get());
}

// Runs the opposite way to duration: a - b is the time from b to a, and so equals b.duration(a).
double CSTimeStamp::operator-(CSTimeStamp const& other) const
{
    return (m_seconds - other.m_seconds) + (m_milliseconds - other.m_milliseconds) / 1000.0;
}

// Yields plain seconds, not a new stamp: 10 s 600 ms plus 2 s 700 ms gives 12 + 1.3 = 13.3.
double CSTimeStamp::operator+(CSTimeStamp const& other) const
{
    return (m_seconds + other.m_seconds) + (m_milliseconds + other.m_milliseconds) / 1000.0;
}

bool CSTimeStamp::operator==(CSTimeStamp const& other) const
{
    // Frame number and calendar fields are left out, so stamps from different frames are equal
    // when their times are.
    return m_seconds == other.m_seconds && m_milliseconds == other.m_milliseconds;
}
bool CSTimeStamp::operator!=(CSTimeStamp const& other) const { return !(*this == other); }

// Seconds decide first and milliseconds only break a tie. This agrees with duration as long as the
// milliseconds stay from 0 to 999; 1 s 1500 ms would sort before 2 s 0 ms.
bool CSTimeStamp::operator<(CSTimeStamp const& other) const
{
    if (m_seconds < other.m_seconds)
        return true;
    if (m_seconds > other.m_seconds)
        return false;
    return m_milliseconds < other.m_milliseconds;
}

bool CSTimeStamp::operator<=(CSTimeStamp const& other) const
{
    if (m_seconds < other.m_seconds)
        return true;
    if (m_seconds > other.m_seconds)
        return false;
    // Reached only when the seconds are equal; the whole comparison differs from operator< just in
    // accepting equal milliseconds.
    return m_milliseconds <= other.m_milliseconds;
}

bool CSTimeStamp::operator>(CSTimeStamp const& other) const
{
    if (m_seconds > other.m_seconds)
        return true;
    if (m_seconds < other.m_seconds)
        return false;
    return m_milliseconds > other.m_milliseconds;
}

bool CSTimeStamp::operator>=(CSTimeStamp const& other) const
{
    if (m_seconds > other.m_seconds)
        return true;
    if (m_seconds < other.m_seconds)
        return false;
    return m_milliseconds >= other.m_milliseconds;
}

std::ostream& operator<<(std::ostream& os, CSTimeStamp const& value)
{
    // Writes the two parts of the time, not the frame number or the calendar fields.
    return os << value.m_seconds << " " << value.m_milliseconds << " ";
}

// ----------------------------------------------------------------- CSInterval

CSInterval::CSInterval() : CSBasicType("INTERVAL") {}
// The interval shares the two stamps with the caller, so a later change to a stamp shows in the
// interval. Their order is not checked.
CSInterval::CSInterval(CSSharedPtr<CSTimeStamp> start, CSSharedPtr<CSTimeStamp> end)
    : CSBasicType("INTERVAL"), m_start(std::move(start)), m_end(std::move(end))
{
}
CSInterval::CSInterval(CSInterval const& other)
    : CSBasicType(other), m_start(other.m_start), m_end(other.m_end)
{
    m_type = "INTERVAL";
}
// Both end points stay empty, and duration then returns 0.
CSInterval::CSInterval(CSBasicType const& other) : CSBasicType(other) {}

bool CSInterval::operator==(CSInterval const& other) const
{
    // Compares the pointers and not the times behind them: two intervals are equal when they share
    // the same stamp objects.
    return m_start == other.m_start && m_end == other.m_end;
}
bool CSInterval::operator!=(CSInterval const& other) const { return !(*this == other); }

double CSInterval::duration() const
{
    // An open interval counts as 0 seconds, which a caller cannot tell from one whose ends
    // coincide.
    if (!m_start || !m_end)
        return 0.0;
    // From 5 s 750 ms to 8 s 250 ms this is 3 + (-500) / 1000 = 2.5. An end before the start gives
    // a negative result.
    return (m_end->m_seconds - m_start->m_seconds)
           + (m_end->m_milliseconds - m_start->m_milliseconds) / 1000.0;
}

std::ostream& operator<<(std::ostream& os, CSInterval const& value)
{
    // Writes the addresses of the stamps, so the text differs between runs and is no substitute
    // for the times.
    return os << static_cast<void const*>(value.m_start.get()) << " "
              << static_cast<void const*>(value.m_end.get()) << " ";
}

// ------------------------------------------------------------ CSAccessorAgent

CSAccessorAgent::CSAccessorAgent() : CSBasicType("ACCESSORAGENT") {}
// The names are stored as given; neither is checked against known agents or attributes.
CSAccessorAgent::CSAccessorAgent(std::string agent, std::string attribute)
    : CSBasicType("ACCESSORAGENT"), m_agent(std::move(agent)), m_attribute(std::move(attribute))
{
}
CSAccessorAgent::CSAccessorAgent(CSAccessorAgent const& other)
    : CSBasicType(other), m_agent(other.m_agent), m_attribute(other.m_attribute)
{
    m_type = "ACCESSORAGENT";
}
CSAccessorAgent::CSAccessorAgent(CSBasicType const& other) : CSBasicType(other) {}

bool CSAccessorAgent::operator==(CSAccessorAgent const& other) const
{
    return m_agent == other.m_agent && m_attribute == other.m_attribute;
}
bool CSAccessorAgent::operator!=(CSAccessorAgent const& other) const { return !(*this == other); }

std::ostream& operator<<(std::ostream& os, CSAccessorAgent const& value)
{
    // Produces the written form of the accessor, for example "p->Position".
    return os << value.m_agent << "->" << value.m_attribute;
}

// ------------------------------------------------- equal, diff and toString

namespace {

// Both arguments must really be of class T, as static_cast does not check it; compareValues picks
// T by the keyword. Negation uses the class's own operator !=.
template <class T>
bool sameAs(CSBasicType const& a, CSBasicType const& b, bool negate)
{
    T const& x = static_cast<T const&>(a);
    T const& y = static_cast<T const&>(b);
    return negate ? x != y : x == y;
}

// The comparison shared by equal (negate false) and diff (negate true).
bool compareValues(CSSharedPtr<CSBasicType> const& a, CSSharedPtr<CSBasicType> const& b, bool negate)
{
    // The failure cases return false whatever negate says, so diff is not simply the opposite of
    // equal: with a missing value both report false.
    if (!a || !b) {
        std::cerr << "Error in operator =, a value is missing" << std::endl;
        return false;
    }
    // No conversion takes place: an INT 3 and a DOUBLE 3 cannot be compared, and equal and diff
    // both return false. From here on one keyword stands for both values.
    if (a->m_type != b->m_type) {
        std::cerr << "Error in operator =, the type " << a->m_type
                  << " can not be compared with the type " << b->m_type << std::endl;
        return false;
    }
    std::string const& type = a->m_type;
    if (type == "INT")
        return sameAs<CSInt>(*a, *b, negate);
    if (type == "3DDPOINT")
        return sameAs<CS3DDPoint>(*a, *b, negate);
    if (type == "BOOL")
        return sameAs<CSBool>(*a, *b, negate);
    if (type == "STRING")
        return sameAs<CSString>(*a, *b, negate);
    if (type == "DOUBLE")
        return sameAs<CSDouble>(*a, *b, negate);
    if (type == "3DIPOINT")
        return sameAs<CS3DIPoint>(*a, *b, negate);
    if (type == "2DDPOINT")
        return sameAs<CS2DDPoint>(*a, *b, negate);
    if (type == "2DIPOINT")
        return sameAs<CS2DIPoint>(*a, *b, negate);
    if (type == "TIMESTAMP")
        return sameAs<CSTimeStamp>(*a, *b, negate);
    if (type == "INTERVAL")
        return sameAs<CSInterval>(*a, *b, negate);
    if (type == "3DDPOINTS")
        return sameAs<CS3DDPoints>(*a, *b, negate);
    // Reached by a keyword without a branch above, such as "ACCESSORAGENT" or the empty one of a
    // default CSBasicType.
    std::cerr << "Error in operator =, the type " << type << " is unknown" << std::endl;
    return false;
}

} // namespace

// A false result means either different values or a pair that could not be compared; only the
// message on the error stream tells them apart.
bool equal(CSSharedPtr<CSBasicType> a, CSSharedPtr<CSBasicType> b)
{
    return compareValues(a, b, false);
}

// True only when both values are present, have the same known type and differ.
bool diff(CSSharedPtr<CSBasicType> a, CSSharedPtr<CSBasicType> b)
{
    return compareValues(a, b, true);
}

std::string toString(CSBasicType* value)
{
    std::stringstream out;
    // A null pointer gets an empty keyword, so it matches no branch and ends at the text for
    // unknown types instead of being dereferenced.
    std::string const type = value ? value->m_type : std::string();
    if (type == "INT")
        out << *static_cast<CSInt*>(value);
    else if (type == "3DDPOINT")
        out << *static_cast<CS3DDPoint*>(value);
    else if (type == "BOOL")
        out << *static_cast<CSBool*>(value);
    else if (type == "STRING")
        out << *static_cast<CSString*>(value);
    else if (type == "DOUBLE")
        out << *static_cast<CSDouble*>(value);
    else if (type == "3DIPOINT")
        out << *static_cast<CS3DIPoint*>(value);
    else if (type == "2DDPOINT")
        out << *static_cast<CS2DDPoint*>(value);
    else if (type == "2DIPOINT")
        out << *static_cast<CS2DIPoint*>(value);
    else if (type == "TIMESTAMP")
        out << *static_cast<CSTimeStamp*>(value);
    else if (type == "INTERVAL")
        out << *static_cast<CSInterval*>(value);
    else if (type == "3DDPOINTS")
        out << *static_cast<CS3DDPoints*>(value);
    else
        out << "toString : UNKNOWN BASIC TYPE (CSAllTypes)";
    return out.str();
}
