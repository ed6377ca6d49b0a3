// Tests of the generator's per-pixel and per-joint ground truth, its realism
// switches, its quiet mode and the sample scenes of testdata/scenes.

#include "BodyModel.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

SceneDescription parse(const QByteArray& json)
{
    SceneDescription s;
    QString error;
    EXPECT_TRUE(SceneDescription::fromJson(json, s, &error)) << error.toStdString();
    return s;
}

QByteArray fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Person 4 walks across close to the camera; person 9 comes in a second
// later and crosses behind person 4, farther away.
const char* kCrossing = R"({
  "name": "crossing", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 3.5, "seed": 9,
  "room": { "size": [5.0, 4.0, 2.7] },
  "cameras": [ { "name": "cam0", "position": [2.5, 0.1, 2.4], "lookAt": [2.5, 2.5, 0.6] } ],
  "people": [
    { "id": 4, "height": 1.75, "start": [1.6, 1.8], "heading": 0,
      "actions": [ { "do": "walk", "to": [[3.6, 1.8]], "speed": 0.8 } ] },
    { "id": 9, "height": 1.70, "enter": 1.0, "start": [4.4, 3.2], "heading": 180,
      "actions": [ { "do": "walk", "to": [[0.8, 3.2]], "speed": 1.0 } ] }
  ]
})";

QString numbered(const QString& stem, int frame)
{
    return stem + QString("%1").arg(frame, 8, 10, QChar('0')) + ".png";
}

// Largest gap between a measured depth and the exact one that the disparity
// noise and its quantisation allow (millimetres).
double noiseBound(const SceneDescription& s, double z)
{
    const double fb = s.cameras[0].fx * s.sensor.baseline;
    return 1000.0 * z * z / fb * (3.6 * s.sensor.disparityNoise + s.sensor.disparityStep) + 1.0;
}

} // namespace

// The label images, the occlusion figures and the skeleton, checked against
// the rendered depth, the silhouettes and each other, frame by frame.
TEST(GroundTruthTest, LabelsAgreeWithDepthAndOcclusionAndSkeletonHold)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SceneDescription scene = parse(kCrossing);
    SceneGenerator::Options o;
    o.outDir = dir.path();
    o.frames = o.context = o.mobiles = false;
    o.lastFrame = 99;
    o.verbose = false;
    QString error;
    SceneGenerator generator(scene);
    ASSERT_TRUE(generator.run(o, &error)) << error.toStdString();

    const QJsonArray frames =
        QJsonDocument::fromJson(fileText(dir.path() + "/cam0/groundtruth.json")).object().value("frames").toArray();
    ASSERT_EQ(frames.size(), 100);
    double leastFractionBehind = 1.0;
    int aloneFrames = 0, jointsChecked = 0;
    for (int k = 0; k < 100; k += 3) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(k, 0, image, truth);
        const cv::Mat label = cv::imread(numbered(dir.path() + "/cam0/labels/label", k).toStdString(),
                                         cv::IMREAD_UNCHANGED);
        const cv::Mat seen = cv::imread(numbered(dir.path() + "/cam0/labels/silhouette", k).toStdString(),
                                        cv::IMREAD_UNCHANGED);
        ASSERT_EQ(label.type(), CV_16UC1) << k;
        ASSERT_EQ(seen.type(), CV_16UC1) << k;
        ASSERT_EQ(label.size(), image.depth.size());
        EXPECT_EQ(cv::norm(seen, generator.identifiers(image.owner), cv::NORM_INF), 0) << k;

        // Every labelled pixel measures the labelled person's body: seen
        // there, with a depth, within the noise of the exact depth.
        std::map<int, int> labelled, silhouette;
        int faults = 0;
        for (int y = 0; y < label.rows; ++y)
            for (int x = 0; x < label.cols; ++x) {
                const int id = label.at<ushort>(y, x);
                ++silhouette[seen.at<ushort>(y, x)];
                if (id == 0)
                    continue;
                ++labelled[id];
                const double z = image.ideal.at<float>(y, x);
                const int mm = image.depth.at<ushort>(y, x);
                faults += seen.at<ushort>(y, x) != id || mm == 0 || std::fabs(mm - 1000.0 * z) > noiseBound(scene, z);
            }
        EXPECT_EQ(faults, 0) << k;

        ASSERT_EQ(frames[k].toObject().value("persons").toArray().size(), int(truth.size())) << k;
        for (const PersonTruth& p : truth) {
            EXPECT_EQ(p.measuredPixels, labelled[p.id]) << k;
            EXPECT_EQ(p.visiblePixels, silhouette[p.id]) << k;
            if (p.visiblePixels > 2000) {
                EXPECT_GT(p.measuredPixels, 0.7 * p.visiblePixels) << k << " person " << p.id;
            }
            // Visible pixels lie inside the unoccluded box.
            if (p.visiblePixels > 0) {
                EXPECT_GE(p.boxX, p.unoccludedX);
                EXPECT_GE(p.boxY, p.unoccludedY);
                EXPECT_LE(p.boxX + p.boxW, p.unoccludedX + p.unoccludedW);
                EXPECT_LE(p.boxY + p.boxH, p.unoccludedY + p.unoccludedH);
            }
            if (p.id == 4) {
                EXPECT_EQ(p.visibleFraction, 1.0) << k; // nobody ever in front of person 4
            } else {
                leastFractionBehind = std::min(leastFractionBehind, p.visibleFraction);
            }
            if (p.visibleFraction == 1.0)
                for (int j = 0; j < PersonTruth::JointCount; ++j) {
                    const PersonTruth::Joint& joint = p.skeleton[size_t(j)];
                    if (!joint.inImage)
                        continue;
                    ++jointsChecked;
                    EXPECT_TRUE(joint.visible) << k << " " << PersonTruth::jointName(j);
                    EXPECT_EQ(seen.at<ushort>(int(std::lround(joint.v)), int(std::lround(joint.u))), p.id)
                        << k << " " << PersonTruth::jointName(j);
                }
        }
        aloneFrames += truth.size() == 1;
        if (truth.size() == 1) {
            EXPECT_EQ(truth[0].id, 4);
            EXPECT_EQ(truth[0].visibleFraction, 1.0) << k;
        }
    }
    EXPECT_GE(aloneFrames, 8);
    EXPECT_LT(leastFractionBehind, 0.6);
    EXPECT_GT(jointsChecked, 300);

    // The skeleton in the files: every joint of every person in every frame.
    const QJsonObject first = frames[40].toObject().value("persons").toArray()[0].toObject();
    const QJsonObject skeleton = first.value("skeleton").toObject();
    EXPECT_EQ(skeleton.size(), int(PersonTruth::JointCount));
    EXPECT_EQ(skeleton.value("leftKnee").toObject().value("image").toArray().size(), 2);
    int persons = 0;
    for (const QJsonValue& f : frames)
        persons += f.toObject().value("persons").toArray().size();
    const QList<QByteArray> rows = fileText(dir.path() + "/cam0/skeleton.csv").trimmed().split('\n');
    EXPECT_EQ(rows.size(), 1 + persons * int(PersonTruth::JointCount));
}

// Seated and lying, the joints still lie on the person's pixels.
TEST(GroundTruthTest, SkeletonFollowsEveryPosture)
{
    SceneGenerator generator(parse(R"({
      "fps": 10, "duration": 13, "seed": 1, "sensor": { "enabled": false },
      "room": { "size": [5.0, 4.0, 2.7] },
      "furniture": [ { "name": "chair", "type": "chair", "centre": [2.5, 2.6], "yaw": -90 } ],
      "cameras": [ { "position": [2.5, 0.1, 2.4], "lookAt": [2.5, 2.5, 0.6] } ],
      "people": [ { "id": 2, "height": 1.70, "start": [2.5, 1.9], "heading": 90,
        "actions": [ { "do": "sit", "chair": "chair", "duration": 1.5 }, { "do": "wait", "duration": 2 },
                     { "do": "lie", "at": [2.5, 1.8], "heading": 0, "duration": 2 }, { "do": "wait", "duration": 5 } ] } ]
    })"));
    std::set<QString> postures;
    for (int k = 0; k < 130; k += 4) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(k, 0, image, truth);
        ASSERT_EQ(truth.size(), 1u);
        const PersonTruth& p = truth[0];
        postures.insert(p.posture);
        for (int j = 0; j < PersonTruth::JointCount; ++j) {
            const PersonTruth::Joint& joint = p.skeleton[size_t(j)];
            ASSERT_TRUE(joint.inImage) << k << " " << PersonTruth::jointName(j);
            // The chair may hide the hips and knees of the seated person.
            if (p.visibleFraction == 1.0) {
                EXPECT_TRUE(joint.visible) << k << " " << p.posture.toStdString() << " "
                                           << PersonTruth::jointName(j);
            }
            EXPECT_NEAR(generator.renderer(0).toRoom(joint.camera / 1000.0).z, joint.room.z, 1e-9);
        }
    }
    EXPECT_EQ(postures, (std::set<QString>{"standing", "sitting", "lying"}));
}

// Each realism switch changes what it says and nothing else: depth
// switches leave the colour alone, light switches leave the depth alone.
TEST(RealismTest, EachSwitchChangesOnlyWhatItSays)
{
    const QJsonObject base = QJsonDocument::fromJson(R"({
      "fps": 10, "duration": 2, "seed": 3,
      "sensor": { "disparityNoise": 0, "dropout": 0, "edgeDropout": 0, "colourNoise": 0,
                  "flyingPixels": 0, "hairDropout": 0, "darkDropout": 0 },
      "lighting": { "shadows": false },
      "room": { "size": [5.0, 4.0, 2.7] },
      "cameras": [ { "position": [2.5, 0.1, 2.4], "lookAt": [2.5, 2.5, 0.6] } ],
      "people": [ { "id": 1, "start": [2.5, 2.0], "heading": 270, "hair": [40, 30, 20], "shoes": [5, 5, 5],
                    "actions": [ { "do": "wait", "duration": 5 } ] } ]
    })").object();
    auto render = [&](const std::function<void(QJsonObject&)>& change, int frame) {
        QJsonObject json = base;
        change(json);
        SceneGenerator generator(parse(QJsonDocument(json).toJson()));
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(frame, 0, image, truth);
        return image;
    };
    auto sensor = [](const char* key, double value) {
        return [=](QJsonObject& json) {
            QJsonObject s = json.value("sensor").toObject();
            s[key] = value;
            json["sensor"] = s;
        };
    };
    auto lighting = [](const char* key, const QJsonValue& value) {
        return [=](QJsonObject& json) {
            QJsonObject s = json.value("lighting").toObject();
            s[key] = value;
            json["lighting"] = s;
        };
    };
    auto unchanged = [](QJsonObject&) {};
    const SceneRenderer::Frame plain = render(unchanged, 5);
    auto differing = [](const cv::Mat& a, const cv::Mat& b) {
        cv::Mat diff;
        cv::absdiff(a, b, diff);
        return cv::countNonZero(diff.reshape(1));
    };

    // Depth lost on hair and on black shoes: only person pixels lose depth.
    for (const auto& c : {sensor("hairDropout", 1.0), sensor("darkDropout", 1.0)}) {
        const SceneRenderer::Frame lossy = render(c, 5);
        EXPECT_EQ(differing(lossy.colour, plain.colour), 0);
        int lost = 0, other = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (lossy.depth.at<ushort>(y, x) != plain.depth.at<ushort>(y, x)) {
                    const bool personLost = plain.owner.at<uchar>(y, x) == 1 && lossy.depth.at<ushort>(y, x) == 0;
                    lost += personLost;
                    other += !personLost;
                }
        EXPECT_GT(lost, 40);
        EXPECT_EQ(other, 0);
        EXPECT_LT(cv::countNonZero(lossy.measured), cv::countNonZero(plain.measured) - 40);
    }

    // Flying pixels: depths between the two sides of a depth step, none of
    // them labelled as a person's; none without the switch.
    auto flying = [](const SceneRenderer::Frame& f) {
        int count = 0, labelled = 0;
        for (int y = 1; y < 479; ++y)
            for (int x = 1; x < 639; ++x) {
                const int mm = f.depth.at<ushort>(y, x);
                const double z = f.ideal.at<float>(y, x) * 1000.0;
                if (mm == 0 || std::fabs(mm - z) < 0.03 * z)
                    continue;
                ++count;
                labelled += f.measured.at<uchar>(y, x) != 0;
            }
        return std::make_pair(count, labelled);
    };
    const SceneRenderer::Frame flown = render(sensor("flyingPixels", 1.0), 5);
    EXPECT_GT(flying(flown).first, 200);
    EXPECT_EQ(flying(flown).second, 0);
    EXPECT_EQ(flying(plain).first, 0);
    EXPECT_EQ(differing(flown.colour, plain.colour), 0);

    // Cast shadows: the room darker around the person, never lighter; the
    // person and the depth unchanged.
    const SceneRenderer::Frame shadowed = render(lighting("shadows", true), 5);
    EXPECT_EQ(differing(shadowed.depth, plain.depth), 0);
    int darker = 0, lighter = 0, personChanged = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const cv::Vec3b a = plain.colour.at<cv::Vec3b>(y, x), b = shadowed.colour.at<cv::Vec3b>(y, x);
            if (plain.owner.at<uchar>(y, x) != 0) {
                personChanged += a != b;
                continue;
            }
            darker += b[0] + b[1] + b[2] + 30 < a[0] + a[1] + a[2];
            lighter += b[0] + b[1] + b[2] > a[0] + a[1] + a[2];
        }
    EXPECT_GT(darker, 500);
    EXPECT_EQ(lighter, 0);
    EXPECT_EQ(personChanged, 0);

    // A lamp switched on at 1 s brightens the image from then on; daylight
    // drifts from frame to frame; the depth stays.
    auto brightness = [](const SceneRenderer::Frame& f) { return cv::mean(f.colour)[0] + cv::mean(f.colour)[1]; };
    const auto lamp = lighting("lamps", QJsonArray{QJsonObject{{"position", QJsonArray{1.0, 1.0, 1.5}},
                                                               {"intensity", 0.6}, {"on", 1.0}}});
    const SceneRenderer::Frame before = render(lamp, 9), after = render(lamp, 10);
    EXPECT_GT(brightness(after), brightness(before) + 20);
    EXPECT_NEAR(brightness(before), brightness(plain), 0.01);
    EXPECT_EQ(differing(after.depth, before.depth), 0);
    const auto drift = lighting("ambient", QJsonArray{0.6, 0.2});
    double previous = 1e9;
    for (int k = 0; k < 20; k += 5) {
        const double b = brightness(render(drift, k));
        if (k > 0) {
            EXPECT_LT(b, previous) << k;
            EXPECT_GT(b, previous - 40) << k;
        }
        previous = b;
    }
}

// People whose colours the scene does not give are dressed from the seed:
// different people differently, the same seed the same way, given colours
// kept; the switch off gives everyone the same clothes.
TEST(RealismTest, ClothingVariesWithTheSeed)
{
    const QByteArray people = R"("cameras": [ { "yaw": 45, "tilt": 25 } ], "people": [
        { "id": 1, "start": [1, 1] }, { "id": 2, "start": [2, 2] }, { "id": 3, "start": [3, 3] },
        { "id": 4, "start": [1, 2], "shirt": [1, 2, 3] } ])";
    const SceneDescription a = parse("{ \"seed\": 5, " + people + "}");
    const SceneDescription again = parse("{ \"seed\": 5, " + people + "}");
    const SceneDescription other = parse("{ \"seed\": 6, " + people + "}");
    const SceneDescription uniform = parse("{ \"seed\": 5, \"variedClothing\": false, " + people + "}");
    auto outfit = [](const SceneDescription::Person& p) {
        return std::vector<double>{p.shirt.x, p.shirt.y, p.shirt.z, p.trousers.x, p.trousers.y, p.trousers.z,
                                   p.hair.x,  p.hair.y,  p.hair.z,  p.skin.x,     p.skin.y,     p.skin.z};
    };
    std::set<std::vector<double>> outfits, otherOutfits;
    for (size_t i = 0; i < 3; ++i) {
        outfits.insert(outfit(a.people[i]));
        otherOutfits.insert(outfit(other.people[i]));
        EXPECT_EQ(outfit(a.people[i]), outfit(again.people[i]));
        EXPECT_EQ(outfit(uniform.people[i]), outfit(SceneDescription::Person()));
    }
    EXPECT_EQ(outfits.size(), 3u);
    EXPECT_NE(outfits, otherOutfits);
    EXPECT_EQ(a.people[3].shirt.y, 2);
}

// -q: nothing at all on standard output, the compressed recording's lines
// included; without it the progress shows.
TEST(ProgramTest, QuietMeansNothingOnStandardOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile scene(dir.path() + "/scene.json");
    ASSERT_TRUE(scene.open(QIODevice::WriteOnly));
    scene.write(kCrossing);
    scene.close();
    for (const bool quiet : {true, false}) {
        QProcess p;
        QStringList args{scene.fileName(), "-o", dir.path() + (quiet ? "/q" : "/v"), "--compressed", "--labels",
                         "--first", "40", "--last", "42"};
        if (quiet)
            args << "-q";
        p.start(SCENEGEN_PROGRAM, args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(out.isEmpty(), quiet) << out.toStdString();
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        EXPECT_TRUE(QFile::exists(dir.path() + (quiet ? "/q" : "/v") + "/cam0/labels/label00000042.png"));
    }
}

// The sample scenes for detection, tracking, the walking test and the colour
// chain: short, and each showing what it is there for.
TEST(SampleScenesTest, EachSceneShowsWhatItIsFor)
{
    auto load = [](const char* name) {
        return parse(fileText(QStringLiteral(VYR_TESTDATA_DIR) + "/scenes/" + name + ".json"));
    };
    for (const char* name : {"three-people-occlusion", "leave-and-return", "walking-test", "walking-test-end",
                             "lighting-change", "two-camera-room"})
        EXPECT_LE(load(name).frameCount() * int(load(name).cameras.size()), 720) << name;

    // Walking test: single-task then dual-task, two straight 4 m attempts
    // each, the whole walk seen; dual-task walks are slower.
    {
        const SceneDescription s = load("walking-test");
        BodyModel body(s, s.people[0], 0);
        const std::vector<BodyModel::Walk> walks = body.walks();
        ASSERT_EQ(walks.size(), 4u);
        const char* labels[] = {"single-task first attempt", "single-task second attempt", "dual-task first attempt",
                                "dual-task second attempt"};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(walks[i].label, labels[i]);
            EXPECT_NEAR(walks[i].distance, 4.0, 1e-9);
            EXPECT_NEAR(walks[i].stepLength * (walks[i].steps - 1), 4.0, 1e-9); // the closing step adds no distance
            EXPECT_LT(walks[i].end, s.duration);
        }
        EXPECT_GT(walks[1].speed, walks[2].speed);
        SceneGenerator generator(s);
        for (const BodyModel::Walk& w : walks)
            for (double t = w.start; t <= w.end; t += 0.5) {
                SceneRenderer::Frame image;
                std::vector<PersonTruth> truth;
                generator.renderFrame(int(t * s.fps), 0, image, truth);
                ASSERT_EQ(truth.size(), 1u);
                EXPECT_EQ(truth[0].visibleFraction, 1.0) << t;
                for (const PersonTruth::Joint& joint : truth[0].skeleton)
                    EXPECT_TRUE(joint.visible) << t;
            }
    }
    // The person who leaves comes back, under the same identifier.
    {
        const SceneDescription s = load("leave-and-return");
        BodyModel body(s, s.people[0], 0);
        QString presence;
        for (int k = 0; k < s.frameCount(); ++k) {
            const BodyModel::Pose pose = body.poseAt(k / s.fps);
            const QChar c = pose.present ? 'P' : '-';
            if (presence == "P-" && pose.present) {
                // Back where the scene says, facing the room.
                EXPECT_NEAR(pose.pelvis.x, 5.5, 0.05);
                EXPECT_NEAR(pose.pelvis.y, 0.6, 0.05);
                EXPECT_NEAR(pose.heading, 140 * M_PI / 180, 0.1);
            }
            if (presence.isEmpty() || presence.back() != c)
                presence += c;
        }
        EXPECT_EQ(presence, "P-P");
    }
    // Three people, one passing behind another.
    {
        const SceneDescription s = load("three-people-occlusion");
        SceneGenerator generator(s);
        double least = 1;
        int crowded = 0;
        for (int k = 0; k < s.frameCount(); k += 3) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            generator.renderFrame(k, 0, image, truth);
            int seen = 0;
            for (const PersonTruth& p : truth) {
                seen += p.visiblePixels > 0;
                if (p.visiblePixels > 0)
                    least = std::min(least, p.visibleFraction);
            }
            crowded += seen == 3;
        }
        EXPECT_LT(least, 0.5);
        EXPECT_GT(crowded, 20);
    }
    // Lighting: a lamp switched on during the scene, daylight drifting.
    {
        const SceneDescription s = load("lighting-change");
        ASSERT_EQ(s.lighting.lamps.size(), 1u);
        EXPECT_GT(s.lighting.lamps[0].on, 0);
        EXPECT_LT(s.lighting.lamps[0].on, s.duration);
        EXPECT_NE(s.lighting.ambientStart, s.lighting.ambientEnd);
    }
    // Two cameras see both people of the room.
    {
        const SceneDescription s = load("two-camera-room");
        ASSERT_EQ(s.cameras.size(), 2u);
        SceneGenerator generator(s);
        for (int c = 0; c < 2; ++c) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            generator.renderFrame(int(s.frameCount()) / 2, c, image, truth);
            ASSERT_EQ(truth.size(), 2u);
            for (const PersonTruth& p : truth)
                EXPECT_GT(p.visiblePixels, 1000) << c << " " << p.id;
        }
    }
}
