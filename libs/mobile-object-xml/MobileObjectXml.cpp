/*
 * Turns the tracked people of a frame into MobFrame text and turns such text back into records.
 * Writing runs from frameText() through writeMobile() to the Tag helper, all on one stream.
 * Reading runs from parse() to a DOM document, then to a FrameIndex that groups the frame elements
 * by number, and then to readMobile() for each element inside a matching frame. The two directions
 * are not exact mirrors: the text holds a box as centre and size, and the reader works the corner
 * out again and holds it at 0 or above.
 */
#include "mobile-object-xml/MobileObjectXml.h"
#include "vyrNestingDepth.h"
#include "vyrXmlEscape.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace MobileObjectXml {

// Both lines end in a newline. frameText() writes neither, so the caller puts them around the
// frames.
const char* const RootStartLine = "<Drasmund>\n";
const char* const RootEndLine = "</Drasmund>\n";

namespace {

// Writes attributes in the format's layout: ` name="value"` each.
class Tag
{
public:
    // The start of the tag goes out at once, so open() or empty() must follow before anything else
    // is written to the stream.
    explicit Tag(std::ostringstream& out, const char* name) : m_out(out) { m_out << '<' << name; }

    // The value is written as given; a caller with free text has to escape it first, as
    // writeMobile() does for the type.
    Tag& text(const char* name, const std::string& value)
    {
        m_out << ' ' << name << "=\"" << value << '"';
        return *this;
    }
    Tag& number(const char* name, unsigned int value)
    {
        m_out << ' ' << name << "=\"" << value << '"';
        return *this;
    }
    // Centres and sizes can be negative and come here; identifiers up to 4294967295 take the
    // unsigned overload.
    Tag& number(const char* name, std::int64_t value)
    {
        m_out << ' ' << name << "=\"" << value << '"';
        return *this;
    }
    // Single-precision value widened to double, general notation with six
    // significant digits (the stream's default, as "%g").
    Tag& real(const char* name, float value)
    {
        m_out << ' ' << name << "=\"" << static_cast<double>(value) << '"';
        return *this;
    }
    Tag& time(const Stamp& s)
    {
        // Info2D holds the same values in another order, so it cannot use this method and writes
        // them one by one.
        return number("timeYear", s.year)
            .number("timeDay", s.day)
            .number("timeMonth", s.month)
            .number("timeMs", s.millisecond)
            .number("timeMin", s.minute)
            .number("frameID", s.frameNumber)
            .number("timeHour", s.hour)
            .number("timeSec", s.second);
    }
    void open() { m_out << ">\n"; }
    void empty() { m_out << " />\n"; }

private:
    std::ostringstream& m_out;
};

void writeMobile(std::ostringstream& out, const WrittenMobile& m, const Stamp& s)
{
    // Integer parts are computed in 64 bits so that no box overflows; the
    // results are those of 32-bit arithmetic for every box that fits.
    const std::int64_t x = m.x, y = m.y, w = m.width, h = m.height;
    // Only the size is halved, and the division truncates toward zero: x = -3 and w = 5 give -3 +
    // 2 = -1.
    const std::int64_t xCenter = x + w / 2;
    const std::int64_t yCenter = y + h / 2;
    // Here the whole sum is halved, still in integers, so the result can differ from the centre: x
    // = -3 and w = 5 give (5 - 6) / 2 = 0.
    const float xCog = static_cast<float>((w + 2 * x) / 2);
    const float yCog = static_cast<float>((h + 2 * y) / 2);

    Tag(out, "Mobile")
        .number("mobileID", m.id)
        .text("confidence", "1.00")
        .text("subType", "0")
        .text("type", vyrXmlEscape(m.type))
        .open();
    Tag(out, "TimeStart").time(s).empty();
    Tag(out, "Track").text("numParent", "1").open();
    Tag(out, "ParentMobile").number("mobileID", m.id).text("confidence", "1.00").time(s).empty();
    out << "</Track> \n";
    out << "<Blob>\n";
    out << "<CameraViews>\n";
    // The names are crossed against the record: "width" carries the box height and "length" the
    // box width. readMobile() crosses them back.
    Tag(out, "Info2D")
        .text("ySpeed", "0")
        .number("timeDay", s.day)
        .number("timeHour", s.hour)
        .number("yCenter", yCenter)
        .text("xSpeed", "0")
        .number("timeMonth", s.month)
        .number("timeSec", s.second)
        .number("timeMin", s.minute)
        .real("yCog", yCog)
        .number("timeYear", s.year)
        .number("frameID", s.frameNumber)
        .number("width", h)
        .text("nbMovPix", "0")
        .text("orientation", "0")
        .real("xCog", xCog)
        .number("xCenter", xCenter)
        .text("camID", "0")
        .number("length", w)
        .number("timeMs", s.millisecond)
        .empty();
    out << "</CameraViews>\n";
    // The two corners may come in either order, hence the absolute differences.
    Tag(out, "Info3D")
        .real("w3D", std::fabs(m.x1 - m.x2))
        .text("zSpeed", "0")
        .real("x", m.px)
        .text("ySpeed", "0")
        .real("y", m.py)
        .real("h3D", std::fabs(m.z1 - m.z2))
        .text("xSpeed", "0")
        .real("z", m.pz)
        .real("l3D", std::fabs(m.y1 - m.y2))
        .text("orientation", "0")
        .empty();
    Tag(out, "Uncertainty3D")
        .text("m31", "0")
        .text("m21", "0")
        .text("m32", "0")
        .text("m11", "0")
        .text("m22", "0")
        .text("m33", "0")
        .text("m12", "0")
        .text("m23", "0")
        .text("m13", "0")
        .empty();
    out << "<Properties>\n";
    // This PERSON is fixed and does not follow m.type; the reader takes the type from the Mobile
    // tag.
    Tag(out, "Proper").text("value", "PERSON").text("name", "Type").empty();
    out << "</Properties>\n";
    out << "</Blob>\n";
    out << "</Mobile>\n";
}

// A decimal integer, 0 when absent, not a number or outside 32 bits.
int intAttribute(const QDomElement& e, const char* name)
{
    return e.attribute(QLatin1String(name)).toInt();
}

float floatAttribute(const QDomElement& e, const char* name)
{
    return e.attribute(QLatin1String(name)).toFloat();
}

// The frame number of a MobFrame. The writer writes it as an unsigned 32-bit
// value, so the whole unsigned range reads back; a negative number is taken
// modulo 2^32 as before.
unsigned int frameIdOf(const QDomElement& frame)
{
    const QString text = frame.attribute(QStringLiteral("frameID"));
    bool ok = false;
    const unsigned int id = text.toUInt(&ok);
    // "-1" fails as unsigned, reads as -1 here and becomes 4294967295. Text that fits neither
    // conversion, such as "five", ends as 0.
    return ok ? id : static_cast<unsigned int>(text.toInt());
}

// The limits are applied before the cast: 2147483647 - (-2147483647 / 2) is 3221225470, which
// becomes INT_MAX.
int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::max<std::int64_t>(INT_MIN, std::min<std::int64_t>(INT_MAX, v)));
}

ReadMobile readMobile(const QDomElement& mobile)
{
    ReadMobile m;
    // Only an absent attribute gets the default; an empty type stays empty.
    m.type = mobile.hasAttribute(QStringLiteral("type")) ? mobile.attribute(QStringLiteral("type")).toStdString()
                                                          : std::string("PERSON_DEFAULT");
    m.id = intAttribute(mobile, "mobileID");

    // By position, not by name.
    const QDomNode blob = mobile.lastChild();
    // A null node answers these calls with further null nodes and empty attributes, so a Mobile
    // without children needs no check of its own.
    const QDomNode cameraViews = blob.firstChild();
    const QDomElement info2D = cameraViews.firstChild().toElement();
    const QDomElement info3D = cameraViews.nextSibling().toElement();

    const std::int64_t xCenter = intAttribute(info2D, "xCenter");
    const std::int64_t yCenter = intAttribute(info2D, "yCenter");
    const int length = intAttribute(info2D, "length");
    const int width = intAttribute(info2D, "width");
    // Undoes the writer's centre: 120 - 41 / 2 = 100. A negative corner becomes 0 while the size
    // is kept, so such a box does not read back where it was written.
    m.x = clampToInt(std::max<std::int64_t>(0, xCenter - length / 2));
    m.y = clampToInt(std::max<std::int64_t>(0, yCenter - width / 2));
    m.width = length;
    m.height = width;

    m.px = floatAttribute(info3D, "x");
    m.py = floatAttribute(info3D, "y");
    m.pz = floatAttribute(info3D, "z");
    m.w3D = floatAttribute(info3D, "w3D");
    m.l3D = floatAttribute(info3D, "l3D");
    m.h3D = floatAttribute(info3D, "h3D");
    return m;
}

} // namespace

std::string frameText(const std::vector<WrittenMobile>& mobiles, const Stamp& stamp)
{
    std::ostringstream out;
    // Must come before the first number is written: a global locale with digit grouping or a
    // decimal comma would give text that the reader's conversions reject.
    out.imbue(std::locale::classic());
    Tag frame(out, "MobFrame");
    frame.time(stamp).number("nbMobiles", static_cast<std::int64_t>(static_cast<int>(mobiles.size())));
    if (mobiles.empty()) {
        frame.empty();
        return out.str();
    }
    frame.open();
    for (const WrittenMobile& m : mobiles)
        writeMobile(out, m, stamp);
    out << "</MobFrame>\n";
    return out.str();
}

std::vector<ReadMobile> readFrame(const QDomDocument& document, unsigned int frameNumber)
{
    // Walks the whole root for a single frame; to read many frames, keep one FrameIndex and call
    // its read().
    return FrameIndex(document).read(frameNumber);
}

FrameIndex::FrameIndex(const QDomDocument& document)
{
    const QDomElement root = document.documentElement();
    for (QDomElement frame = root.firstChildElement(); !frame.isNull(); frame = frame.nextSiblingElement()) {
        // A frame number may occur more than once, so each number has a list, filled in document
        // order.
        if (frame.tagName() == QLatin1String("MobFrame"))
            m_frames[frameIdOf(frame)].push_back(frame);
    }
}

std::vector<ReadMobile> FrameIndex::read(unsigned int frameNumber) const
{
    std::vector<ReadMobile> mobiles;
    const auto found = m_frames.find(frameNumber);
    if (found == m_frames.end())
        return mobiles;
    for (const QDomElement& frame : found->second) {
        // Each child element counts as a mobile, whatever its tag name.
        for (QDomElement m = frame.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
            mobiles.push_back(readMobile(m));
    }
    return mobiles;
}

bool parse(const QByteArray& text, QDomDocument& document, QString* error)
{
    if (vyrNestingDepth::xml(text) > vyrNestingDepth::maxDepth) {
        // The caller's document may still hold an earlier text; without this its frames could be
        // taken for those of the refused one.
        document.clear();
        if (error)
            *error = QStringLiteral("nested deeper than %1 levels").arg(vyrNestingDepth::maxDepth);
        return false;
    }
    QString message;
    int line = 0, column = 0;
    const bool ok = document.setContent(text, &message, &line, &column);
    // `error` is written only on failure, so after a success it still holds whatever the caller
    // had in it.
    if (!ok && error)
        *error = QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column);
    return ok;
}

} // namespace MobileObjectXml
