/*
 * Checks the writer against exact expected strings and the reader against both written and
 * handmade documents. Small helpers supply a constant stamp and plain records, pick one attribute
 * out of a text, and join parse() and readFrame() in one call. The MobileObjectXmlText tests work
 * mainly on the output of frameText(), while the MobileObjectXmlRead tests feed XML typed by hand,
 * so that the reader also meets input the writer does not produce. Tables of cases name the
 * failing row through SCOPED_TRACE.
 */
#include "mobile-object-xml/MobileObjectXml.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDomDocument>

#include <climits>
#include <string>
#include <vector>

using namespace MobileObjectXml;

namespace {

// The seven date and time parts all differ, so two swapped attributes would show in the expected
// text.
Stamp stamp(unsigned int frame)
{
    Stamp s;
    s.year = 2026;
    s.month = 12;
    s.day = 14;
    s.hour = 8;
    s.minute = 30;
    s.second = 5;
    s.millisecond = 42;
    s.frameNumber = frame;
    return s;
}

// The 3-D position and corners stay at 0; a test that needs them sets them on the result.
WrittenMobile mobile(unsigned int id, int x, int y, int w, int h)
{
    WrittenMobile m;
    m.id = id;
    m.type = "PERSON";
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    return m;
}

// The value of `attribute` on the first line that starts with "<element ".
std::string attributeOf(const std::string& text, const std::string& element, const std::string& attribute)
{
    // With the "<" in the search, "Mobile" does not match inside "ParentMobile".
    const size_t line = text.find("<" + element + " ");
    if (line == std::string::npos)
        return "<no element>";
    const size_t end = text.find('\n', line);
    // The leading blank keeps a short name from matching the tail of a longer one.
    const std::string key = " " + attribute + "=\"";
    const size_t at = text.find(key, line);
    // The search runs on past this line, so a hit beyond its end belongs to another tag and counts
    // as absent.
    if (at == std::string::npos || at > end)
        return "<no attribute>";
    const size_t from = at + key.size();
    // The value can be cut at the next quote because a quote inside a value is written as
    // "&quot;".
    return text.substr(from, text.find('"', from) - from);
}

std::vector<ReadMobile> read(const std::string& text, unsigned int frame)
{
    QDomDocument document;
    // The result is dropped on purpose of the cases: text that does not parse, such as the empty
    // document, must still show what the reader makes of it.
    parse(QByteArray::fromStdString(text), document);
    return readFrame(document, frame);
}

// A Mobile element as the reader sees it, with the four attributes of
// Info2D and the six of Info3D that it takes.
std::string mobileElement(const std::string& id, const std::string& info2D, const std::string& info3D)
{
    // The nesting follows the positions the reader goes by: Blob last in Mobile, CameraViews first
    // in Blob, Info3D next to CameraViews. Empty arguments give elements without attributes.
    return "<Mobile mobileID=\"" + id + "\" type=\"PERSON\"><Blob><CameraViews><Info2D " + info2D +
           "/></CameraViews><Info3D " + info3D + "/><Properties/></Blob></Mobile>";
}

} // namespace

// Comparing the whole line pins the attribute order and the closing " />" as well as the values.
TEST(MobileObjectXmlText, EmptyFrameIsOneSelfClosedLine)
{
    EXPECT_EQ(frameText({}, stamp(17)),
              "<MobFrame timeYear=\"2026\" timeDay=\"14\" timeMonth=\"12\" timeMs=\"42\" timeMin=\"30\" "
              "frameID=\"17\" timeHour=\"8\" timeSec=\"5\" nbMobiles=\"0\" />\n");
}

// Each row writes one mobile and compares one attribute as text, so the form of a number counts
// and not just its value.
TEST(MobileObjectXmlText, NumbersAreWrittenInTheirFixedForms)
{
    struct Case
    {
        const char* what;
        WrittenMobile m;
        const char* element;
        const char* attribute;
        const char* expected;
    };
    // The values lie on both sides of the switch to exponent form: 1234567 has seven digits before
    // the point and is rounded to 1.23457e+06, 0.00001 becomes 1e-05, and 0.5 stays plain.
    WrittenMobile farAway = mobile(1, 0, 0, 0, 0);
    farAway.px = 1234567.0f;
    farAway.py = 0.5f;
    farAway.pz = 0.00001f;
    // The x corners run down (1 to 0.5) and the y corners up (2 to 4), so both signs of the
    // difference are covered; equal z corners give 0.
    WrittenMobile box3D = mobile(1, 0, 0, 0, 0);
    box3D.x1 = 1;
    box3D.y1 = 2;
    box3D.z1 = 3;
    box3D.x2 = 0.5f;
    box3D.y2 = 4;
    box3D.z2 = 3;
    WrittenMobile twoDigits = mobile(1, 0, 0, 0, 0);
    twoDigits.px = 1234.5678f;
    twoDigits.py = 2.0f;
    // Centre and cog are rounded differently for negative boxes. With y = -10 and height 5 the
    // centre is -10 + 2 = -8, while the cog is (5 - 20) / 2 = -7.
    const Case cases[] = {
        {"negative x: centre", mobile(1, -3, 0, 5, 10), "Info2D", "xCenter", "-1"},
        {"negative x: cog truncates toward zero", mobile(1, -3, 0, 5, 10), "Info2D", "xCog", "0"},
        {"centre", mobile(1, 100, 0, 41, 10), "Info2D", "xCenter", "120"},
        {"cog", mobile(1, 100, 0, 41, 10), "Info2D", "xCog", "120"},
        {"negative y: cog", mobile(1, 0, -10, 4, 5), "Info2D", "yCog", "-7"},
        {"negative y: centre", mobile(1, 0, -10, 4, 5), "Info2D", "yCenter", "-8"},
        {"width is the box height", mobile(1, 0, 0, 4, 5), "Info2D", "width", "5"},
        {"length is the box width", mobile(1, 0, 0, 4, 5), "Info2D", "length", "4"},
        {"large cog in exponent form", mobile(1, 2000000, 0, 0, 0), "Info2D", "xCog", "2e+06"},
        {"largest identifier", mobile(4294967295u, 0, 0, 0, 0), "Mobile", "mobileID", "4294967295"},
        {"largest identifier in the parent", mobile(4294967295u, 0, 0, 0, 0), "ParentMobile", "mobileID",
         "4294967295"},
        {"six digits, exponent", farAway, "Info3D", "x", "1.23457e+06"},
        {"fraction", farAway, "Info3D", "y", "0.5"},
        {"small value in exponent form", farAway, "Info3D", "z", "1e-05"},
        {"six significant digits", twoDigits, "Info3D", "x", "1234.57"},
        {"whole number without point", twoDigits, "Info3D", "y", "2"},
        {"w3D from x extents", box3D, "Info3D", "w3D", "0.5"},
        {"l3D from y extents", box3D, "Info3D", "l3D", "2"},
        {"h3D from z extents", box3D, "Info3D", "h3D", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(attributeOf(frameText({c.m}, stamp(1)), c.element, c.attribute), c.expected);
    }
}

// Besides the markup characters the type holds a line break and a tab. Those must be written as
// character references, because an XML parser turns a raw one inside an attribute into a blank and
// the type would come back changed.
TEST(MobileObjectXmlText, ActorTypeIsEscapedAndReadBackUnchanged)
{
    WrittenMobile m = mobile(5, 1, 2, 3, 4);
    m.type = "A&B <\"x\"> 'q'\nTAB\t";
    const std::string text = frameText({m}, stamp(3));
    EXPECT_EQ(attributeOf(text, "Mobile", "type"), "A&amp;B &lt;&quot;x&quot;&gt; &apos;q&apos;&#10;TAB&#9;");
    // An ordinary type is written as it is.
    EXPECT_EQ(attributeOf(frameText({mobile(5, 1, 2, 3, 4)}, stamp(3)), "Mobile", "type"), "PERSON");

    const std::vector<ReadMobile> back = read(std::string(RootStartLine) + text + RootEndLine, 3);
    // ASSERT ends the test here on a wrong count; the next line would otherwise index into an
    // empty vector.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, m.type);
}

TEST(MobileObjectXmlText, WrittenFramesReadBack)
{
    // The odd width 41 exercises the halving: the centre is 100 + 20 = 120, and the reader takes
    // off the same 20, so the corner returns exactly.
    WrittenMobile first = mobile(7, 100, 50, 41, 120);
    first.type = "PERSON";
    first.px = 1.25f;
    first.py = -2.5f;
    first.pz = 1234.5678f;
    // These corners have nothing to do with the position above. Only their distances reach the
    // text: 0.5 in x, 2 in y and 3 in z.
    first.x1 = 0.5f;
    first.y1 = 4;
    first.z1 = 3;
    first.x2 = 1;
    first.y2 = 2;
    first.z2 = 0;
    WrittenMobile unknown = mobile(4294967295u, 0, 0, 0, 0);
    unknown.type = "CHAIR";
    const std::string file = std::string(RootStartLine) + frameText({}, stamp(1)) +
                             frameText({first, unknown}, stamp(2)) + frameText({mobile(9, 1, 1, 2, 2)}, stamp(3)) +
                             RootEndLine;

    // Frame 1 exists but is empty and frame 4 does not exist; both read as an empty list, so the
    // result does not tell them apart.
    EXPECT_TRUE(read(file, 1).empty());
    const std::vector<ReadMobile> frame2 = read(file, 2);
    ASSERT_EQ(frame2.size(), 2u);
    const ReadMobile& a = frame2[0];
    EXPECT_EQ(a.id, 7);
    EXPECT_EQ(a.type, "PERSON");
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    EXPECT_EQ(a.width, 41);
    EXPECT_EQ(a.height, 120);
    EXPECT_FLOAT_EQ(a.px, 1.25f);
    EXPECT_FLOAT_EQ(a.py, -2.5f);
    EXPECT_FLOAT_EQ(a.pz, 1234.57f); // six significant digits
    EXPECT_FLOAT_EQ(a.w3D, 0.5f);
    EXPECT_FLOAT_EQ(a.l3D, 2.0f);
    EXPECT_FLOAT_EQ(a.h3D, 3.0f);
    // The largest identifier does not fit the reader's signed integer.
    EXPECT_EQ(frame2[1].id, 0);
    EXPECT_EQ(frame2[1].type, "CHAIR");
    ASSERT_EQ(read(file, 3).size(), 1u);
    EXPECT_TRUE(read(file, 4).empty());
}

TEST(MobileObjectXmlText, FileCutShortStillReadsEveryWrittenFrame)
{
    // A run that crashed: no root end line, and the last frame cut in the
    // middle of a Mobile block.
    const std::string complete = std::string(RootStartLine) + frameText({mobile(1, 10, 10, 4, 4)}, stamp(1)) +
                                 frameText({mobile(2, 20, 20, 6, 6), mobile(3, 30, 30, 8, 8)}, stamp(2));
    const std::string cut = complete + frameText({mobile(4, 40, 40, 2, 2)}, stamp(3)).substr(0, 400);
    // Both texts lack the root end line and so fail to parse; they differ in whether the last
    // frame is whole.
    for (const std::string& text : {complete, cut}) {
        QDomDocument document;
        QString error;
        // A false result and readable frames go together here: parse() reports the cut but leaves
        // the elements read so far in the document.
        EXPECT_FALSE(parse(QByteArray::fromStdString(text), document, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(readFrame(document, 1).size(), 1u);
        const std::vector<ReadMobile> frame2 = readFrame(document, 2);
        ASSERT_EQ(frame2.size(), 2u);
        // The second mobile of the last whole frame stands closest to the cut. Its centre 30 + 4 =
        // 34, less 4, gives the corner 30 again.
        EXPECT_EQ(frame2[1].id, 3);
        EXPECT_EQ(frame2[1].x, 30);
    }
}

TEST(MobileObjectXmlText, DeeplyNestedTextIsRefusedUnparsed)
{
    // Far deeper than the format goes: the DOM parser would overflow its
    // stack. A text at the limit still parses.
    const auto nested = [](int depth) {
        // The root is the first level, so the loops start at 1: nested(100) is the root with 99
        // frames inside one another.
        std::string text = RootStartLine;
        for (int i = 1; i < depth; ++i)
            text += "<MobFrame>";
        for (int i = 1; i < depth; ++i)
            text += "</MobFrame>";
        return text + "</Drasmund>\n";
    };
    QDomDocument document;
    QString error;
    EXPECT_FALSE(parse(QByteArray::fromStdString(nested(50000)), document, &error));
    // The limit is spelled out here and in the accepted depth below, so both must follow a change
    // of vyrNestingDepth::maxDepth.
    EXPECT_EQ(error, "nested deeper than 100 levels");
    EXPECT_TRUE(document.documentElement().isNull());
    EXPECT_TRUE(parse(QByteArray::fromStdString(nested(100)), document, &error)) << error.toStdString();
}

TEST(MobileObjectXmlRead, FramesAndMobilesAreFoundByTheWalkingRules)
{
    // Different identifiers make the order of the results visible. The second element has no Info
    // attributes at all and must still be counted.
    const std::string m1 = mobileElement("1", "xCenter=\"12\" yCenter=\"12\" length=\"4\" width=\"4\"", "x=\"1\"");
    const std::string m2 = mobileElement("2", "", "");
    struct Case
    {
        const char* what;
        std::string document;
        std::vector<int> ids; // identifiers read for frame 5, in order
    };
    const Case cases[] = {
        {"every frame with the number, in document order",
         "<Drasmund><MobFrame frameID=\"5\">" + m1 + "</MobFrame><MobFrame frameID=\"6\">" + m2 +
             "</MobFrame><MobFrame frameID=\"5\">" + m2 + m1 + "</MobFrame></Drasmund>",
         {1, 2, 1}},
        {"white space between elements plays no part",
         "<Drasmund>\n  <MobFrame frameID=\"5\">\n   " + m1 + "\n  " + m2 + "\n  </MobFrame>\n</Drasmund>\n", {1, 2}},
        {"other element names are skipped, the root's name is not checked",
         "<Root><Other frameID=\"5\">" + m1 + "</Other><MobFrame frameID=\"5\">" + m2 + "</MobFrame></Root>", {2}},
        {"mobile names play no part",
         "<Drasmund><MobFrame frameID=\"5\"><Thing mobileID=\"2\"/></MobFrame></Drasmund>", {2}},
        {"a comment before the first frame is passed over",
         "<Drasmund><!-- c --><MobFrame frameID=\"5\">" + m1 + "</MobFrame></Drasmund>", {1}},
        {"text before the first frame is passed over",
         "<Drasmund>text<MobFrame frameID=\"5\">" + m1 + "</MobFrame></Drasmund>", {1}},
        {"a comment, text or instruction between frames hides none of the later frames",
         "<Drasmund><MobFrame frameID=\"4\">" + m2 + "</MobFrame><!-- c -->text<?pi x?><MobFrame frameID=\"5\">" +
             m1 + "</MobFrame>more<MobFrame frameID=\"5\">" + m2 + "</MobFrame></Drasmund>",
         {1, 2}},
        {"a comment or text inside a frame hides none of its mobiles",
         "<Drasmund><MobFrame frameID=\"5\">" + m1 + "<!-- c -->" + m2 + "text" + m1 + "</MobFrame></Drasmund>",
         {1, 2, 1}},
        {"a frame number that is not a number reads as 0",
         "<Drasmund><MobFrame frameID=\"five\">" + m1 + "</MobFrame></Drasmund>", {}},
        {"empty document", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> ids;
        // Collecting the identifiers in order lets one comparison check the count, the choice and
        // the order of the mobiles.
        for (const ReadMobile& m : read(c.document, 5))
            ids.push_back(m.id);
        EXPECT_EQ(ids, c.ids);
    }
    // The table asks only for frame 5, where a frame named "five" must not appear; this shows that
    // it is filed under 0.
    EXPECT_EQ(read("<D><MobFrame frameID=\"five\">" + m1 + "</MobFrame></D>", 0).size(), 1u);
    // Frame numbers are unsigned 32-bit values, as the writer writes them.
    EXPECT_EQ(read("<D><MobFrame frameID=\"4294967295\">" + m1 + "</MobFrame></D>", 4294967295u).size(), 1u);
    // The first value past the signed range, which a signed conversion alone would turn into 0.
    EXPECT_EQ(read("<D><MobFrame frameID=\"2147483648\">" + m1 + "</MobFrame></D>", 2147483648u).size(), 1u);
    // A negative number wraps: -1 modulo 2^32 is 4294967295.
    EXPECT_EQ(read("<D><MobFrame frameID=\"-1\">" + m1 + "</MobFrame></D>", 4294967295u).size(), 1u);
    // One past the unsigned range fits neither conversion and is therefore filed under 0.
    EXPECT_EQ(read("<D><MobFrame frameID=\"4294967296\">" + m1 + "</MobFrame></D>", 0).size(), 1u);
}

TEST(MobileObjectXmlRead, MissingOrMalformedValuesReadAsZero)
{
    // Reads a single Mobile wrapped in a frame. If the count is not one, the record of -99 values
    // matches nothing expected below, so the test fails with a readable difference instead of
    // indexing an empty vector.
    const auto one = [](const std::string& mobile) {
        const std::vector<ReadMobile> m = read("<D><MobFrame frameID=\"1\">" + mobile + "</MobFrame></D>", 1);
        return m.size() == 1 ? m[0] : ReadMobile{-99, "<none>", -99, -99, -99, -99, -99, -99, -99, -99, -99, -99};
    };

    // A Mobile without children: zero box and position, attributes kept.
    ReadMobile bare = one("<Mobile mobileID=\"8\" type=\"CHAIR\"/>");
    EXPECT_EQ(bare.id, 8);
    EXPECT_EQ(bare.type, "CHAIR");
    EXPECT_EQ(std::vector<int>({bare.x, bare.y, bare.width, bare.height}), std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>({bare.px, bare.py, bare.pz, bare.w3D, bare.l3D, bare.h3D}),
              std::vector<float>(6, 0.0f));
    // No type attribute.
    EXPECT_EQ(one("<Mobile mobileID=\"8\"/>").type, "PERSON_DEFAULT");

    struct Case
    {
        const char* what;
        std::string info2D;
        std::string info3D;
        std::vector<int> box;   // x, y, width, height
        std::vector<float> p3D; // x, y, z, w3D, l3D, h3D
    };
    // In the second row 10 - 20 and -5 - 1 are negative, so the corner is held at 0 while the
    // sizes stay. Outside 32 bits each attribute falls to 0 by itself, and the width 7 survives.
    // In the last row halving a negative size moves the corner up: x passes INT_MAX and is held
    // there, while y is -2147483648 + 1073741824, still negative, and becomes 0.
    const Case cases[] = {
        {"box from centre and size", "xCenter=\"120\" yCenter=\"110\" length=\"41\" width=\"120\"",
         "x=\"1.5\" y=\"-2\" z=\"3e2\" w3D=\"1\" l3D=\"2\" h3D=\"3\"", {100, 50, 41, 120}, {1.5f, -2, 300, 1, 2, 3}},
        {"box corner held at 0", "xCenter=\"10\" yCenter=\"-5\" length=\"41\" width=\"3\"", "", {0, 0, 41, 3},
         {0, 0, 0, 0, 0, 0}},
        {"not numbers", "xCenter=\"abc\" yCenter=\"\" length=\"4x\" width=\"1.5\"",
         "x=\"abc\" y=\"\" z=\"1,5\" w3D=\"-\" l3D=\"e\" h3D=\"0x10\"", {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"outside 32 bits", "xCenter=\"2147483648\" yCenter=\"-2147483649\" length=\"99999999999\" width=\"7\"",
         "", {0, 0, 0, 7}, {0, 0, 0, 0, 0, 0}},
        {"extremes do not overflow", "xCenter=\"2147483647\" yCenter=\"-2147483648\" length=\"-2147483647\" "
                                     "width=\"-2147483648\"",
         "", {INT_MAX, 0, -2147483647, INT_MIN}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadMobile m = one(mobileElement("3", c.info2D, c.info3D));
        EXPECT_EQ(std::vector<int>({m.x, m.y, m.width, m.height}), c.box);
        // Exact comparison works because the expected values, such as 1.5 and 300, have exact
        // float forms.
        EXPECT_EQ(std::vector<float>({m.px, m.py, m.pz, m.w3D, m.l3D, m.h3D}), c.p3D);
    }
    // Identifiers are read as signed, unlike frame numbers: one past the signed range gives 0, a
    // negative one is kept.
    EXPECT_EQ(one(mobileElement("4294967295", "", "")).id, 0);
    EXPECT_EQ(one(mobileElement("-5", "", "")).id, -5);
}
