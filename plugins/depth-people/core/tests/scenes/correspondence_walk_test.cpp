// Identifiers between frames on rendered people: the objects of every frame
// are the people's pixels in the label image (what a perfect segmentation
// would give), with their pixel count, box and mean 3-D point.

#include "Correspondence.h"

#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One person walks 3 m across the room in front of another who stands; a
// third walks toward the camera.
const char* kScene = R"({
  "name": "walk", "start": "2014-03-12T09:00:00.000", "fps": 30, "duration": 3, "seed": 5,
  "room": { "size": [6.0, 5.0, 2.8] },
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": [
    {"id": 1, "height": 1.75, "enter": 0.0, "start": [4.6, 2.0], "heading": 180,
     "actions": [{"do": "walk", "to": [[1.8, 3.0]], "speed": 1.1, "step": 0.65}]},
    {"id": 2, "height": 1.60, "enter": 0.0, "start": [3.2, 4.2], "heading": 270,
     "actions": [{"do": "wait", "duration": 3}]},
    {"id": 3, "height": 1.85, "enter": 0.0, "start": [4.0, 4.0], "heading": 220,
     "actions": [{"do": "walk", "to": [[2.5, 2.0]], "speed": 0.9, "step": 0.6}]}
  ]
})";

// Builds one object per visible person by accumulating box, count and summed 3-D points in a
// single pass, then averaging. The list comes out in ascending person number, because the maps are
// ordered, and personOf is refilled to tell which person stands at each list position.
std::list<DepthObj> objectsOf(const SceneRenderer::Frame& image, const CalibrationParameter& cal,
                              std::uint64_t time, std::map<int, int>& personOf)
{
    std::map<int, DepthObj> byPerson;
    std::map<int, Geometry::Pos3D> sums;
    for (int y = 0; y < image.measured.rows; ++y)
        for (int x = 0; x < image.measured.cols; ++x) {
            const int person = image.measured.at<std::uint8_t>(y, x);
            const int z = image.depth.at<std::uint16_t>(y, x);
            // Label 0 belongs to no person, and a pixel with depth 0 has no position to add to the
            // mean.
            if (person == 0 || z == 0)
                continue;
            DepthObj& o = byPerson[person];
            // The first pixel sets all four corners, so the min and max below never mix in the
            // corners of a fresh object.
            if (o.count == 0)
                o.bbox = Rect(x, y, x, y);
            o.bbox = Rect(std::min(o.bbox.xTop, x), std::min(o.bbox.yTop, y), std::max(o.bbox.xBottom, x),
                          std::max(o.bbox.yBottom, y));
            ++o.count;
            Geometry::Pos3D& s = sums[person];
            // Pinhole back-projection of each pixel: 100 columns right of cx at depth 2000 with fx
            // 500 gives x = 400.
            s.x += float(z) * (float(x) - cal.cx) / cal.fx;
            s.y += float(z) * (float(y) - cal.cy) / cal.fy;
            s.z += float(z);
        }
    std::list<DepthObj> out;
    personOf.clear();
    for (auto& entry : byPerson) {
        DepthObj& o = entry.second;
        if (o.count < 300) // a person at the image border, not yet an object
            continue;
        const Geometry::Pos3D& s = sums[entry.first];
        o.pos3D = Geometry::Pos3D(s.x / float(o.count), s.y / float(o.count), s.z / float(o.count));
        o.timestamp = time;
        // The key is the position the object is about to take, so it must be set before push_back;
        // people skipped above leave no gap.
        personOf[int(out.size())] = entry.first;
        out.push_back(o);
    }
    return out;
}

} // namespace

TEST(CorrespondenceWalk, PeopleKeepTheirIdentifiersOverTheWalk)
{
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(QByteArray(kScene), scene, &error)) << error.toStdString();
    SceneGenerator generator(scene);
    const SceneDescription::Camera& camera = generator.renderer(0).camera();
    CalibrationParameter cal;
    cal.fx = float(camera.fx);
    cal.fy = float(camera.fy);
    cal.cx = float(camera.cx);
    cal.cy = float(camera.cy);

    std::list<DepthObj> previous;
    std::map<int, int> identifierOf; // person -> identifier
    int framesWithAll = 0;
    for (int frame = 0; frame < 90; frame += 2) { // 15 frames a second
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(frame, 0, image, truth);
        std::map<int, int> personOf;
        // Multiplying before dividing keeps the milliseconds: frame 2 gives 66, frame 4 gives 133.
        std::list<DepthObj> current = objectsOf(image, cal, std::uint64_t(frame) * 1000 / 30, personOf);
        Correspondence::updateCorrespondence(cal, TOMatrix<int>(), nullptr, previous, false, current);

        int index = 0;
        std::map<int, int> seen; // identifier -> person
        for (const DepthObj& o : current) {
            // Relies on current still having the order objectsOf gave it.
            const int person = personOf[index++];
            auto known = identifierOf.find(person);
            // The first sighting fixes the person's identifier for the whole walk, so someone who
            // drops out for some frames must return under the same one.
            if (known == identifierOf.end())
                identifierOf[person] = o.objId;
            else
                EXPECT_EQ(o.objId, known->second) << "person " << person << " frame " << frame;
            // emplace fails when the identifier is already a key, that is, when two people in this
            // frame share it.
            EXPECT_TRUE(seen.emplace(o.objId, person).second) << "identifier given twice in frame " << frame;
        }
        framesWithAll += current.size() == 3 ? 1 : 0;
        // Copied after the update, so the next pass matches against objects that carry their
        // identifiers.
        previous = current;
    }
    EXPECT_EQ(identifierOf.size(), 3u);
    // The loop renders 45 frames, so at most four may lack a person; otherwise the checks above
    // could pass on nearly empty lists.
    EXPECT_GT(framesWithAll, 40);
}
