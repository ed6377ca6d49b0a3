// The values of a scene-context file that the readers take but the watch of
// the room cannot use: elements with numbers that are not finite or zones
// that enclose no floor, calibration matrices with entries that are not
// finite. Each refusal names the element or matrix and the value.

#include "context_testSupport.h"

#include "vyrContextCheck.h"
#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The readers' fixture holds text where numbers belong; the sample
// configuration's context is one a room is watched with.
const QString kReaderFixture = QStringLiteral(VYR_TESTDATA_DIR "/core/vyr_context.xml");
const QString kSample =
    QStringLiteral(VYR_SOURCE_DIR "/programs/monitoring/config-example/DescriptionBasedEventRecognition/vyr_context.xml");

QByteArray storageFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<opencv_storage>\n" + body + "\n</opencv_storage>\n";
}

QByteArray element(const QByteArray& semantic, const QByteArray& name, const QByteArray& shape,
                   const QByteArray& rest)
{
    return "<_><semantic>" + semantic + "</semantic><name>" + name + "</name><shape>" + shape + "</shape>" + rest +
           "</_>";
}

QByteArray matrixNode(const char* key, int rows, int cols, const char* data)
{
    return QByteArray("<") + key + " type_id=\"opencv-matrix\"><rows>" + QByteArray::number(rows) + "</rows><cols>" +
           QByteArray::number(cols) + "</cols><dt>d</dt><data>" + data + "</data></" + key + ">\n";
}

const QByteArray kTriangle = "<points><_><x>0.</x><y>0.</y></_><_><x>1.</x><y>0.</y></_>"
                             "<_><x>1.</x><y>1.</y></_></points>";

} // namespace

TEST(ContextCheck, ElementsThatBlindTheRoomAreNamedWithTheirValue)
{
    vyrTest::Files files;
    const struct
    {
        const char* what;
        QByteArray elements;
        std::string refusal; // empty: accepted
    } cases[] = {
        {"zone vertex NaN",
         element("zone", "floor", "polygon",
                 "<points><_><x>0.</x><y>0.</y></_><_><x>4000.</x><y>.Nan</y></_><_><x>0.</x><y>3000.</y></_>"
                 "</points>"),
         "zone \"floor\": vertex 2 has y = nan"},
        {"object height infinite", element("object", "table", "polygon", "<height>.Inf</height>" + kTriangle),
         "object \"table\": height = inf"},
        {"circle radius infinite", element("zone", "armchair", "circle", "<radius>-.Inf</radius>" + kTriangle),
         "zone \"armchair\": radius = -inf"},
        {"circle centre NaN", element("object", "lamp", "circle", "<points><_><x>.Nan</x></_></points>"),
         "object \"lamp\": centre x = nan"},
        {"cube vertex NaN", element("object", "box", "cube", "<points><_><z>.Nan</z></_></points>"),
         "object \"box\": vertex 1 has z = nan"},
        {"wall vertex infinite", element("wall", "north", "polygon", "<points><_><x>.Inf</x></_></points>"),
         "wall \"north\": vertex 1 has x = inf"},
        {"zone of two vertices",
         element("zone", "rug", "polygon", "<points><_><x>0.</x></_><_><x>1.</x></_></points>"),
         "zone \"rug\": 2 vertices, a zone needs at least 3 to enclose any floor"},
        {"unnamed zone without vertices after a good one",
         element("zone", "floor", "polygon", kTriangle) + element("zone", "", "polygon", ""),
         "zone number 2: 0 vertices, a zone needs at least 3 to enclose any floor"},
        // Text where a number belongs is read as no number, whatever it says.
        {"zone vertex written as text",
         element("zone", "floor", "polygon",
                 "<points><_><x>0.</x><y>0.</y></_><_><x>nan</x><y>0.</y></_><_><x>0.</x><y>3000.</y></_>"
                 "</points>"),
         "zone \"floor\": vertex 2 has x = not a number"},
        {"object height written as text", element("object", "table", "polygon", "<height>tall</height>" + kTriangle),
         "object \"table\": height = not a number"},
        // Walls need two vertices, objects and circles none.
        {"usable elements",
         element("zone", "floor", "polygon", kTriangle) + element("wall", "w", "polygon", "") +
             element("object", "o", "polygon", "<height>900.</height>") + element("zone", "c", "circle", ""),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vyrDataContext context;
        ASSERT_TRUE(context.read(files.write("c.xml", storageFile("<contextList>" + c.elements + "</contextList>"))));
        EXPECT_EQ(vyrContextCheck::elementRefusal(context.getContext()), c.refusal);
    }

    vyrDataContext sample;
    ASSERT_TRUE(sample.read(kSample));
    EXPECT_EQ(vyrContextCheck::elementRefusal(sample.getContext()), "");
    vyrDataContext fixture;
    ASSERT_TRUE(fixture.read(kReaderFixture));
    EXPECT_EQ(vyrContextCheck::elementRefusal(fixture.getContext()), "object \"lamp\": height = not a number");
}

TEST(ContextCheck, CalibrationEntriesThatAreNotFiniteAreNamedWithTheirPlace)
{
    vyrTest::Files files;
    const QByteArray camera = matrixNode("intrinsicMatrix", 3, 3, "500. 0. 320. 0. 500. 240. 0. 0. 1.");
    const QByteArray identity =
        matrixNode("extrinsicMatrix", 4, 4, "1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1. 0. 0. 0. 0. 1.");
    const struct
    {
        const char* what;
        QByteArray content; // empty: no file at all
        std::string refusal;
    } cases[] = {
        {"intrinsic entry NaN",
         storageFile(matrixNode("intrinsicMatrix", 3, 3, ".Nan 0. 320. 0. 500. 240. 0. 0. 1.") + identity),
         "intrinsicMatrix (0, 0) = nan"},
        {"extrinsic entry infinite",
         storageFile(camera + matrixNode("extrinsicMatrix", 4, 4, "1. 0. 0. 0. 0. 1. 0. .Inf 0. 0. 1. 0. 0. 0. 0. 1.")),
         "extrinsicMatrix (1, 3) = inf"},
        {"distortion entry NaN", storageFile(camera + identity + matrixNode("distortion", 1, 4, "0. 0. .Nan 0.")),
         "distortion (0, 2) = nan"},
        {"finite matrices", storageFile(camera + identity), ""},
        {"no calibration", storageFile("<frameCount>3</frameCount>"), ""},
        {"missing file", QByteArray(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.content.isEmpty() ? files.path("absent.xml") : files.write("c.xml", c.content);
        EXPECT_EQ(vyrContextCheck::calibrationRefusal(path), c.refusal);
    }
    EXPECT_EQ(vyrContextCheck::calibrationRefusal(kSample), "");
    EXPECT_EQ(vyrContextCheck::calibrationRefusal(kReaderFixture), "");
}
