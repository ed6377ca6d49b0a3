/*
 * Turns a scene number into a random but repeatable room with furniture and people, written as
 * JSON, and scores detected objects against the people in such a scene. sceneJson feeds one
 * generator, seeded from the number, through room, camera, furniture and people in turn, so each
 * draw depends on those before it. ownerOf and distanceBand keep no state and work on detection
 * results. Adding, removing or reordering a draw changes everything drawn later in each scene.
 */
#include "training-scenes/TrainingScenes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <random>

namespace trainingScenes {

namespace {

QJsonArray arr(std::initializer_list<double> v)
{
    QJsonArray a;
    for (double x : v)
        a.append(x);
    return a;
}

QJsonArray colour(std::mt19937& rng)
{
    std::uniform_int_distribution<int> c(20, 230);
    // Braces evaluate left to right, so the three draws keep a fixed order; plain function
    // arguments would not promise that.
    return arr({double(c(rng)), double(c(rng)), double(c(rng))});
}

} // namespace

QByteArray sceneJson(int number, const Options& options)
{
    // Unsigned arithmetic wraps instead of overflowing, and the odd factor gives different numbers
    // different seeds: 0 gives 17, 1 gives 1000020.
    std::mt19937 rng(std::uint32_t(1000003u * std::uint32_t(number) + 17u));
    auto uni = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };

    // The smallest room, 5.0 by 4.5 m, must still leave each range below with its lower end under
    // its upper one: the chair's y then runs from 2.2 to 3.7.
    const double w = uni(5.0, 7.5), d = uni(4.5, 6.5);
    QJsonObject scene;
    scene["name"] = QString("train%1").arg(number);
    scene["start"] = "2014-03-12T10:00:00.000";
    scene["fps"] = 30;
    scene["duration"] = options.duration;
    scene["seed"] = number + 1;
    QJsonObject room;
    room["size"] = arr({w, d, 2.8});
    scene["room"] = room;

    // The camera in a corner, 2.0 to 2.8 m high, looking across the room
    // down at 15 to 40 degrees.
    const double camHeight = uni(2.0, 2.8);
    const double tilt = uni(15.0, 40.0);
    QJsonObject cam;
    cam["name"] = "cam0";
    cam["position"] = arr({0.25, 0.25, camHeight});
    cam["yaw"] = uni(35.0, 55.0);
    cam["tilt"] = tilt;
    scene["cameras"] = QJsonArray{cam};

    // Furniture: a chair for the seated postures, a table, and tops that look
    // like heads to a depth camera (a round bin, a lamp-like column).
    QJsonArray furniture;
    const double chairX = uni(1.8, w - 1.2), chairY = uni(2.2, d - 0.8);
    QJsonObject chair;
    chair["name"] = "chair";
    chair["type"] = "chair";
    chair["centre"] = arr({chairX, chairY});
    chair["size"] = arr({0.45, 0.45, uni(0.85, 1.05)});
    chair["yaw"] = uni(180.0, 270.0);
    chair["colour"] = colour(rng);
    furniture.append(chair);
    // Leaving these out also skips their draws, so the same number then gets different people.
    if (options.distractors) {
        QJsonObject bin;
        bin["name"] = "column";
        bin["type"] = "cylinder";
        bin["centre"] = arr({uni(1.0, w - 0.5), uni(1.5, d - 0.4)});
        bin["radius"] = uni(0.09, 0.14);
        bin["size"] = arr({0.25, 0.25, uni(1.3, 1.8)});
        bin["colour"] = colour(rng);
        furniture.append(bin);
        QJsonObject table;
        table["name"] = "table";
        table["type"] = "table";
        table["centre"] = arr({uni(1.5, w - 1.0), d - 0.5});
        table["size"] = arr({1.2, 0.7, 0.75});
        table["colour"] = colour(rng);
        furniture.append(table);
    }
    // The scene receives a copy of the array, so pieces appended after this would be lost.
    scene["furniture"] = furniture;

    // People walk in from the far side to a few places and, some of them,
    // sit on the chair for a moment.
    const int people = options.people > 0 ? options.people : 1 + int(rng() % 3);
    QJsonArray list;
    for (int i = 0; i < people; ++i) {
        QJsonObject p;
        p["id"] = i + 1;
        p["height"] = uni(1.50, 1.95);
        p["build"] = uni(0.85, 1.15);
        p["shirt"] = colour(rng);
        p["trousers"] = colour(rng);
        p["enter"] = 1.0 + 0.7 * i;
        const double sx = uni(1.2, w - 0.4), sy = uni(d * 0.6, d - 0.4);
        p["start"] = arr({sx, sy});
        p["heading"] = uni(0.0, 360.0);
        QJsonArray actions;
        QJsonArray to;
        const int legs = 2 + int(rng() % 2);
        for (int k = 0; k < legs; ++k)
            to.append(arr({uni(1.0, w - 0.5), uni(1.2, d - 0.4)}));
        QJsonObject walk;
        walk["do"] = "walk";
        walk["to"] = to;
        walk["speed"] = uni(0.6, 1.2);
        actions.append(walk);
        QJsonObject turn;
        turn["do"] = "turn";
        turn["heading"] = uni(0.0, 360.0);
        turn["duration"] = 1.0;
        actions.append(turn);
        // Only the first person can sit, on an even draw, so the one chair is never shared. The
        // others skip the draw.
        if (options.postures && i == 0 && rng() % 2 == 0) {
            QJsonObject go;
            go["do"] = "walk";
            // Stops 0.6 m short of the chair in x and y, on the camera corner's side.
            go["to"] = QJsonArray{arr({chairX + 0.6, chairY - 0.6})};
            actions.append(go);
            QJsonObject sit;
            sit["do"] = "sit";
            sit["chair"] = "chair";
            sit["duration"] = 1.5;
            actions.append(sit);
            QJsonObject wait;
            wait["do"] = "wait";
            wait["duration"] = 1.0;
            actions.append(wait);
            QJsonObject up;
            up["do"] = "standup";
            up["duration"] = 1.5;
            actions.append(up);
        }
        QJsonObject wait;
        wait["do"] = "wait";
        // Outlasts the default 8 s scene, so the list of actions does not run out first.
        wait["duration"] = 30.0;
        actions.append(wait);
        p["actions"] = actions;
        list.append(p);
    }
    scene["people"] = list;
    return QJsonDocument(scene).toJson(QJsonDocument::Compact);
}

// Labels in `measured` are list positions plus one, with 0 for nobody; it must hold 8-bit values
// and cover the object's pixels.
int ownerOf(const DepthObj& obj, const cv::Mat& measured, const std::vector<PersonTruth>& truth, double minShare)
{
    std::vector<int> counts(truth.size() + 1, 0);
    for (const DepthPix& p : obj.pixels) {
        const int v = measured.at<unsigned char>(p.y, p.x);
        if (v > 0 && v <= int(truth.size()))
            ++counts[size_t(v)];
    }
    int best = -1, bestCount = 0;
    // On a tie the earlier person wins.
    for (size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > bestCount) {
            bestCount = counts[i];
            best = int(i) - 1;
        }
    // The share is of all the object's pixels, unlabelled ones included: with 1000 pixels and 0.3,
    // a best count of 280 gives -1. An empty object also ends here.
    if (best < 0 || bestCount < minShare * double(obj.pixels.size()))
        return -1;
    return best;
}

int distanceBand(const cv::Point3d& camera)
{
    // Takes millimetres and leaves out y, the vertical axis: x 1500 and z 2000 give 2.5 m, band 1.
    const double dist = std::sqrt(camera.x * camera.x + camera.z * camera.z) / 1000.0;
    if (dist < 1.0 || dist >= 5.0)
        return -1;
    return int(dist) - 1;
}

const char* distanceBandName(int band)
{
    static const char* const names[] = {"1-2m", "2-3m", "3-4m", "4-5m"};
    return band >= 0 && band < 4 ? names[band] : "other";
}

} // namespace trainingScenes
