#include "training-scenes/CareRoomScenes.h"

#include "BodyModel.h"
#include "SceneDescription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace trainingScenes {

namespace {

const double kPi = 3.14159265358979323846;
double radians(double d) { return d * kPi / 180.0; }

// Centre to centre on the floor, two people walking side by side. People
// walking about keep at least this far from each other: closer, two bodies
// would take the same room.
const double kSideBySide = 0.5;
// Walking plans drawn for a person before the room is taken to have no
// way left for them.
const int kWalkingPlans = 40;

const char* const kNames[] = {"walking",
                              "seated-long",
                              "seated-far",
                              "side-by-side",
                              "present-at-start",
                              "lying-floor",
                              "standing-still",
                              "still-start-standing",
                              "still-start-seated",
                              "still-start-lying",
                              "seated-walker-passes",
                              "blank-frames",
                              "under-camera",
                              "floor-lamp",
                              "tall-far",
                              "close-together",
                              "wide-stance",
                              "raised-arm",
                              "near-wall"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == std::size_t(Situation::Count), "a name per situation");

class Draw
{
public:
    explicit Draw(std::uint32_t seed) : rng(seed) {}
    double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int below(int n) { return int(rng() % std::uint32_t(n)); }
    std::mt19937 rng;
};

QJsonArray arr(std::initializer_list<double> v)
{
    QJsonArray a;
    for (double x : v)
        a.append(x);
    return a;
}

QJsonArray colour(Draw& d)
{
    return arr({double(int(d.uni(20, 230))), double(int(d.uni(20, 230))), double(int(d.uni(20, 230)))});
}

struct Point
{
    double x = 0, y = 0;
};

// The room and its camera in a corner, looking across the room.
struct Room
{
    double width = 7, depth = 7;
    double camX = 0.25, camY = 0.25, camHeight = 2.5, yaw = 45, tilt = 25;

    bool inside(const Point& p, double margin) const
    {
        return p.x > margin && p.y > margin && p.x < width - margin && p.y < depth - margin;
    }
    Point at(double distance, double bearing) const
    {
        const double a = radians(yaw + bearing);
        return Point{camX + distance * std::cos(a), camY + distance * std::sin(a)};
    }
    double distanceTo(const Point& p) const { return std::hypot(p.x - camX, p.y - camY); }

    // Horizontal distances at which a person whose top is `top` metres above
    // the floor is seen from the floor up to the top (with a margin inside
    // the image's vertical field of view of about 49 degrees).
    void visibleRange(double top, double& nearest, double& farthest) const
    {
        const double half = 21.0;
        nearest = camHeight / std::tan(radians(std::min(tilt + half, 85.0)));
        farthest = 1e9;
        const double upper = tilt - half; // direction of the image's top edge, degrees down
        if (upper > 0) {
            farthest = camHeight > top ? (camHeight - top) / std::tan(radians(upper)) : 0;
        } else if (top > camHeight) {
            nearest = std::max(nearest, (top - camHeight) / std::tan(radians(-upper)));
        }
    }
};

// A floor place at 1 to 6 m, seen whole (top `top` metres), inside the room
// with `margin`, at a distance drawn from [lo, hi] where the camera allows;
// false when the room and camera leave no such place.
bool place(const Room& room, Draw& d, double top, double lo, double hi, double margin, Point& out,
           double* distance = nullptr)
{
    double nearest = 0, farthest = 0;
    room.visibleRange(top, nearest, farthest);
    lo = std::max({lo, nearest, 1.0});
    hi = std::min({hi, farthest, 6.0});
    if (lo > hi)
        return false;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const double r = d.uni(lo, hi);
        const Point p = room.at(r, d.uni(-18.0, 18.0));
        if (room.inside(p, margin)) {
            out = p;
            if (distance)
                *distance = r;
            return true;
        }
    }
    return false;
}

// A room, camera and a place for the situation's main person; the camera is
// drawn again until the place can be seen (the scene's number fixes all).
Room drawRoom(Draw& d, double top, double lo, double hi, double margin, Point& main)
{
    Room room;
    for (int attempt = 0;; ++attempt) {
        room.width = d.uni(6.0, 8.0);
        room.depth = d.uni(6.0, 8.0);
        room.camHeight = d.uni(1.4, 2.8);
        room.tilt = d.uni(5.0, 45.0);
        room.yaw = d.uni(35.0, 55.0);
        if (place(room, d, top, lo, hi, margin, main) || attempt > 200)
            return room;
    }
}

QJsonObject person(Draw& d, int id, double height)
{
    QJsonObject p;
    p["id"] = id;
    p["height"] = height;
    p["build"] = d.uni(0.85, 1.2);
    p["shirt"] = colour(d);
    p["trousers"] = colour(d);
    return p;
}

QJsonObject walk(const std::vector<Point>& to, double speed)
{
    QJsonArray path;
    for (const Point& p : to)
        path.append(arr({p.x, p.y}));
    QJsonObject w;
    w["do"] = "walk";
    w["to"] = path;
    w["speed"] = speed;
    return w;
}

QJsonObject timed(const char* what, double duration)
{
    QJsonObject a;
    a["do"] = what;
    a["duration"] = duration;
    return a;
}

// Up to `count` floor places 1 to 6 m from the camera where a person
// `top` metres tall is seen whole (place), in the order drawn.
std::vector<Point> places(const Room& room, Draw& d, double top, int count)
{
    std::vector<Point> out;
    for (int k = 0; k < count; ++k) {
        Point q;
        if (place(room, d, top, 1.0, 6.0, 0.5, q))
            out.push_back(q);
    }
    return out;
}

// A turn on the spot, in a second, to a heading drawn at random.
QJsonObject turnSomewhere(Draw& d)
{
    QJsonObject turn;
    turn["do"] = "turn";
    turn["heading"] = d.uni(0.0, 360.0);
    turn["duration"] = 1.0;
    return turn;
}

double pathLength(Point from, const std::vector<Point>& to)
{
    double s = 0;
    for (const Point& p : to) {
        s += std::hypot(p.x - from.x, p.y - from.y);
        from = p;
    }
    return s;
}

// Where people come in and go out: a point on the far side of the room, at
// 4.5 to 6 m from the camera (within its range), in view.
Point doorway(const Room& room, Draw& d)
{
    Point p;
    for (int attempt = 0; attempt < 40; ++attempt) {
        p = room.at(d.uni(4.5, 6.0), d.uni(-25.0, 25.0));
        if (room.inside(p, 0.4))
            return p;
    }
    return room.at(4.5, 0);
}

// The least distance on the floor between the last of `people` and any of
// the others, over every frame of the scene `scene` holds with them
// (infinite while they are never in view together).
double leastDistanceOfLast(QJsonObject scene, const QJsonArray& furniture, const QJsonArray& people, double end)
{
    const double none = std::numeric_limits<double>::infinity();
    scene["furniture"] = furniture;
    scene["people"] = people;
    scene["duration"] = std::ceil(end + 1.0);
    SceneDescription description;
    if (people.size() < 2 ||
        !SceneDescription::fromJson(QJsonDocument(scene).toJson(QJsonDocument::Compact), description, nullptr))
        return none;
    std::vector<BodyModel> bodies;
    for (size_t k = 0; k < description.people.size(); ++k)
        bodies.emplace_back(description, description.people[k], int(k));
    double least = none;
    const BodyModel& last = bodies.back();
    for (int f = 0; f < description.frameCount(); ++f) {
        const double t = f / description.fps;
        const BodyModel::Pose a = last.poseAt(t);
        if (!a.present)
            continue;
        for (size_t k = 0; k + 1 < bodies.size(); ++k) {
            const BodyModel::Pose b = bodies[k].poseAt(t);
            if (b.present)
                least = std::min(least, std::hypot(a.pelvis.x - b.pelvis.x, a.pelvis.y - b.pelvis.y));
        }
    }
    return least;
}

// A person who comes in at a doorway at `enter` seconds and will go out at
// another one (`out`).
QJsonObject visitor(const Room& room, Draw& d, double height, double enter, Point& from, Point& out)
{
    QJsonObject p = person(d, 1, height);
    from = doorway(room, d);
    out = doorway(room, d);
    p["enter"] = enter;
    p["start"] = arr({from.x, from.y});
    p["heading"] = d.uni(0.0, 360.0);
    return p;
}

void addFurniture(const Room& room, Draw& d, QJsonArray& furniture, bool withChair)
{
    if (withChair) {
        Point c;
        if (place(room, d, 1.0, 1.5, 5.0, 0.8, c)) {
            QJsonObject chair;
            chair["name"] = "chair";
            chair["type"] = "chair";
            chair["centre"] = arr({c.x, c.y});
            chair["size"] = arr({0.45, 0.45, d.uni(0.85, 1.05)});
            chair["yaw"] = d.uni(0.0, 360.0);
            chair["colour"] = colour(d);
            furniture.append(chair);
        }
    }
    QJsonObject table;
    table["name"] = "table";
    table["type"] = "table";
    table["centre"] = arr({d.uni(1.5, room.width - 1.0), room.depth - 0.45});
    table["size"] = arr({1.2, 0.7, 0.75});
    table["colour"] = colour(d);
    furniture.append(table);
    QJsonObject bed;
    bed["name"] = "bed";
    bed["type"] = "bed";
    bed["centre"] = arr({room.width - 0.75, d.uni(1.6, room.depth - 1.6)});
    bed["size"] = arr({2.0, 1.0, 0.5});
    bed["yaw"] = d.below(2) ? 90.0 : 270.0;
    bed["colour"] = colour(d);
    furniture.append(bed);
    // A narrow column with a round top: a head-like distractor.
    QJsonObject column;
    column["name"] = "column";
    column["type"] = "cylinder";
    column["centre"] = arr({d.uni(0.6, room.width - 0.6), d.uni(room.depth * 0.6, room.depth - 0.4)});
    column["radius"] = d.uni(0.09, 0.14);
    column["size"] = arr({0.25, 0.25, d.uni(1.3, 1.8)});
    column["colour"] = colour(d);
    furniture.append(column);
}

QJsonObject chairAt(const Point& c, double yaw, Draw& d)
{
    QJsonObject chair;
    chair["name"] = "seat";
    chair["type"] = "chair";
    chair["centre"] = arr({c.x, c.y});
    chair["size"] = arr({0.45, 0.45, d.uni(0.85, 1.05)});
    chair["yaw"] = yaw;
    chair["seatHeight"] = d.uni(0.42, 0.5);
    chair["colour"] = colour(d);
    return chair;
}

// Two people (`heights`) who come in at `enter` and walk side by side,
// kSideBySide apart, from `a` to `b`, stop there `stop` seconds (turning
// first, in a second, to face `face` degrees when given), then walk out side
// by side to `out` and leave. Returns the seconds the scene needs.
double walkTogether(Draw& d, const Point& a, const Point& b, const Point& out, const std::array<double, 2>& heights,
                    double speed, double enter, double stop, const double* face, QJsonArray& people)
{
    const double len = std::max(std::hypot(b.x - a.x, b.y - a.y), 1e-6);
    const double half = kSideBySide / 2;
    const Point side{-(b.y - a.y) / len * half, (b.x - a.x) / len * half};
    for (int i = 0; i < 2; ++i) {
        const double s = i == 0 ? 1.0 : -1.0;
        auto shift = [&](const Point& p) { return Point{p.x + s * side.x, p.y + s * side.y}; };
        QJsonObject p = person(d, i + 1, heights[size_t(i)]);
        const Point from = shift(a);
        p["enter"] = enter;
        p["start"] = arr({from.x, from.y});
        p["heading"] = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi;
        QJsonArray actions{walk({shift(b)}, speed)};
        if (face) {
            QJsonObject turn;
            turn["do"] = "turn";
            turn["heading"] = *face;
            turn["duration"] = 1.0;
            actions.append(turn);
        }
        actions.append(timed("wait", stop));
        actions.append(walk({shift(out)}, speed));
        actions.append(QJsonObject{{"do", "leave"}});
        p["actions"] = actions;
        people.append(p);
    }
    return enter + (len + pathLength(b, {out})) / speed + (face ? 1.0 : 0.0) + stop + 3.0;
}

// The visitor `p` walks from `from` to `at`, turns (`turn`), stands there
// `seconds`, walks out to `out` and leaves; added to `people`. Returns the
// seconds the scene needs.
double standThere(QJsonObject p, const Point& from, const Point& at, const Point& out, const QJsonObject& turn,
                  double seconds, double speed, double enter, QJsonArray& people)
{
    p["actions"] = QJsonArray{walk({at}, speed), turn, timed("wait", seconds), walk({out}, speed),
                              QJsonObject{{"do", "leave"}}};
    people.append(p);
    return enter + (pathLength(from, {at}) + pathLength(at, {out})) / speed + 1.0 + seconds + 3.0;
}

// The room's furniture (no other chair) and a chair at `main` facing
// somewhere between the camera's side and across; the floor point in front
// of its seat, where one sits down from. `yaw`: the chair's heading.
Point seatAt(const Room& room, Draw& d, const Point& main, QJsonArray& furniture, double& yaw)
{
    addFurniture(room, d, furniture, false);
    const double towardsCamera = std::atan2(room.camY - main.y, room.camX - main.x) * 180.0 / kPi;
    yaw = towardsCamera + d.uni(-100.0, 100.0);
    furniture.append(chairAt(main, yaw, d));
    return Point{main.x + 0.45 * std::cos(radians(yaw)), main.y + 0.45 * std::sin(radians(yaw))};
}

// A second person who comes in at a doorway and crosses the line from the
// camera to `seated` at 40 to 70 % of the way, `at` seconds into the scene,
// then goes out.
QJsonObject walkerInFront(const Room& room, Draw& d, const Point& seated, double at)
{
    const double r = room.distanceTo(seated);
    const Point dir{(seated.x - room.camX) / r, (seated.y - room.camY) / r};
    const double along = d.uni(0.4, 0.7) * r;
    const Point cross{room.camX + dir.x * along, room.camY + dir.y * along};
    Point a, b;
    for (double side = 1.5; side > 0.3; side -= 0.1) {
        a = Point{cross.x - dir.y * side, cross.y + dir.x * side};
        b = Point{cross.x + dir.y * side, cross.y - dir.x * side};
        if (room.inside(a, 0.4) && room.inside(b, 0.4))
            break;
    }
    QJsonObject w = person(d, 2, d.uni(1.40, 2.00));
    const Point door = doorway(room, d), leaveBy = doorway(room, d);
    const double v = d.uni(0.8, 1.2);
    w["enter"] = at - pathLength(door, {a}) / v;
    w["start"] = arr({door.x, door.y});
    w["heading"] = d.uni(0.0, 360.0);
    w["actions"] = QJsonArray{walk({a, b, leaveBy}, v), QJsonObject{{"do", "leave"}}};
    return w;
}

// People walk round the furniture. A walk drawn straight from place to place
// may cross a chair, a column or the bed, and a person may lie down across
// one: a body would take the room the furniture takes, which no camera ever
// sees. Such a piece is moved where no walk crosses it and nobody stands or
// lies (the bed along its wall), or taken out when the room has no such
// place; the people and their timing stay as drawn. A walk may begin or end
// beside a piece (a person standing by a chair), and a person may lie
// against one, touching it.

// A body's half-width on the floor, shoulders and swinging arms.
const double kBodyClearance = 0.25;
// How far from where a walk begins or ends a body may touch a piece: a
// step's length.
const double kNearTheEnds = 0.6;
// Places tried for a piece before it is taken out of the room.
const int kFurnitureMoves = 60;

Point pointOf(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return Point{a[0].toDouble(), a[1].toDouble()};
}

// The piece's footprint on the floor, widened by `margin`, holds `p`.
bool onFootprint(const QJsonObject& piece, const Point& p, double margin)
{
    const Point c = pointOf(piece["centre"]);
    const double dx = p.x - c.x, dy = p.y - c.y;
    if (piece["type"].toString() == "cylinder")
        return std::hypot(dx, dy) < piece["radius"].toDouble() + margin;
    const QJsonArray size = piece["size"].toArray();
    const double a = radians(piece["yaw"].toDouble());
    const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
    return std::abs(u) < size[0].toDouble() / 2 + margin && std::abs(v) < size[1].toDouble() / 2 + margin;
}

// Half the widest extent of the piece's footprint.
double reachOf(const QJsonObject& piece)
{
    if (piece["type"].toString() == "cylinder")
        return piece["radius"].toDouble();
    const QJsonArray size = piece["size"].toArray();
    return std::hypot(size[0].toDouble(), size[1].toDouble()) / 2;
}

struct Stretch
{
    Point from, to;
};

// The point a share `t` of the way along the stretch.
Point along(const Stretch& s, double t)
{
    return Point{s.from.x + t * (s.to.x - s.from.x), s.from.y + t * (s.to.y - s.from.y)};
}

// Every straight stretch people walk, every place a person starts, stops, or
// lies down at, and the bodies lying on the floor.
void walksOf(const QJsonArray& people, std::vector<Stretch>& stretches, std::vector<Point>& stops,
             std::vector<Stretch>& lying)
{
    for (const QJsonValue& pv : people) {
        const QJsonObject person = pv.toObject();
        Point at = pointOf(person["start"]);
        stops.push_back(at);
        for (const QJsonValue& av : person["actions"].toArray()) {
            const QJsonObject action = av.toObject();
            if (action["do"].toString() == "walk") {
                for (const QJsonValue& tv : action["to"].toArray()) {
                    const Point to = pointOf(tv);
                    stretches.push_back({at, to});
                    at = to;
                    stops.push_back(at);
                }
            } else if (action.contains("at")) {
                at = pointOf(action["at"]);
                stops.push_back(at);
                if (action["do"].toString() == "lie") {
                    // The body from the feet to the head, the hips halfway.
                    const double a = radians(action["heading"].toDouble());
                    const double half = 0.55 * person["height"].toDouble();
                    const Point toHead{half * std::cos(a), half * std::sin(a)};
                    lying.push_back({Point{at.x - toHead.x, at.y - toHead.y}, Point{at.x + toHead.x, at.y + toHead.y}});
                }
            }
        }
    }
}

// A stretch passes over the piece: a body on it takes the piece's room
// (the piece's footprint widened by a body's half-width), except within
// kNearTheEnds of either end, where the body may stand beside the piece
// (but never on it).
bool crosses(const QJsonObject& piece, const Stretch& s)
{
    const double length = std::hypot(s.to.x - s.from.x, s.to.y - s.from.y);
    const int n = std::max(2, int(length / 0.05));
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const bool nearAnEnd = std::min(t, 1.0 - t) * length < kNearTheEnds;
        if (onFootprint(piece, along(s, t), nearAnEnd ? 0.0 : kBodyClearance))
            return true;
    }
    return false;
}

bool inTheWay(const QJsonObject& piece, const std::vector<Stretch>& stretches)
{
    return std::any_of(stretches.begin(), stretches.end(), [&piece](const Stretch& s) { return crosses(piece, s); });
}

// A body lying on the floor lies over the piece: the body's line from the
// feet to the head passes over its footprint widened by `margin`.
bool underABody(const QJsonObject& piece, const std::vector<Stretch>& lying, double margin)
{
    for (const Stretch& body : lying)
        for (int k = 0; k <= 20; ++k)
            if (onFootprint(piece, along(body, k / 20.0), margin))
                return true;
    return false;
}

// A place for the piece: no walk over it, nobody standing or lying on it,
// clear of the other pieces.
bool freePlace(const QJsonObject& piece, const QJsonArray& furniture, int self,
               const std::vector<Stretch>& stretches, const std::vector<Point>& stops,
               const std::vector<Stretch>& lying)
{
    if (inTheWay(piece, stretches))
        return false;
    for (const Point& p : stops)
        if (onFootprint(piece, p, kBodyClearance))
            return false;
    if (underABody(piece, lying, kBodyClearance))
        return false;
    const Point c = pointOf(piece["centre"]);
    for (int k = 0; k < furniture.size(); ++k) {
        const QJsonObject other = furniture[k].toObject();
        if (k == self || !other.contains("centre"))
            continue;
        const Point o = pointOf(other["centre"]);
        if (std::hypot(c.x - o.x, c.y - o.y) < reachOf(piece) + reachOf(other) + 0.1)
            return false;
    }
    return true;
}

void keepWalksClearOfFurniture(const Room& room, std::uint32_t seed, const QJsonArray& people, QJsonArray& furniture)
{
    std::vector<Stretch> stretches, lying;
    std::vector<Point> stops;
    walksOf(people, stretches, stops, lying);
    Draw d(seed);
    for (int k = 0; k < furniture.size();) {
        QJsonObject piece = furniture[k].toObject();
        const QString name = piece["name"].toString();
        if ((name != "chair" && name != "column" && name != "bed") ||
            (!inTheWay(piece, stretches) && !underABody(piece, lying, 0.0))) {
            ++k;
            continue;
        }
        bool moved = false;
        for (int attempt = 0; attempt < kFurnitureMoves && !moved; ++attempt) {
            Point c = pointOf(piece["centre"]);
            if (name == "chair") {
                if (!place(room, d, 1.0, 1.5, 5.0, 0.8, c))
                    break;
                piece["yaw"] = d.uni(0.0, 360.0);
            } else if (name == "column") {
                c = Point{d.uni(0.6, room.width - 0.6), d.uni(room.depth * 0.6, room.depth - 0.4)};
            } else {
                c.y = d.uni(1.6, room.depth - 1.6);
            }
            piece["centre"] = arr({c.x, c.y});
            moved = freePlace(piece, furniture, k, stretches, stops, lying);
        }
        if (moved) {
            furniture[k] = piece;
            ++k;
        } else {
            furniture.removeAt(k);
        }
    }
}

} // namespace

const char* situationName(Situation s)
{
    const int i = int(s);
    return i >= 0 && i < int(Situation::Count) ? kNames[i] : "unknown";
}

Situation situationOf(const std::string& name)
{
    for (int i = 0; i < int(Situation::Count); ++i)
        if (name == kNames[i])
            return Situation(i);
    return Situation::Count;
}

QByteArray careRoomJson(Situation situation, int number, const CareRoomOptions& options)
{
    Draw d(std::uint32_t(2654435761u * std::uint32_t(number) + 7919u * std::uint32_t(int(situation)) + 101u));
    double height = d.uni(1.40, 2.00);
    const double speed = d.uni(0.6, 1.2);
    if (situation == Situation::UnderCamera)
        height = 1.40 + (height - 1.40) / 3.0; // 1.40 to 1.60 m
    else if (situation == Situation::TallFar)
        height = 1.90 + (height - 1.40) / 6.0; // 1.90 to 2.00 m

    // The main place: where the situation happens, seen whole.
    double top = height, lo = 1.5, hi = 6.0, margin = 0.8;
    switch (situation) {
    case Situation::SeatedLong:
    case Situation::StillStartSeated: top = 0.78 * height; lo = 1.5; hi = 4.5; break;
    case Situation::SeatedFar: top = 0.78 * height; lo = 4.6; hi = 5.4; break;
    case Situation::TallFar: lo = 5.2; hi = 5.8; margin = 0.5; break;
    case Situation::WideStance:
    case Situation::NearWall: lo = 2.0; break;
    case Situation::RaisedArm: top = height + 0.25; lo = 2.0; break; // the hand above the head
    case Situation::CloseTogether: lo = 2.0; hi = 2.6; margin = 0.6; break;
    case Situation::SeatedWalkerPasses: top = 0.78 * height; lo = 5.2; hi = 6.0; break;
    case Situation::LyingFloor:
    case Situation::StillStartLying: top = 0.5; lo = 1.5; hi = 5.0; margin = 1.3; break;
    case Situation::PresentAtStart:
    case Situation::StillStartStanding: lo = 1.5; hi = 5.0; break;
    default: break;
    }
    Point main;
    Room room = drawRoom(d, top, lo, hi, margin, main);
    if (situation == Situation::UnderCamera) {
        // A steep camera high up; the person stops where the image's bottom
        // edge cuts them at the chest or above.
        room.camHeight = d.uni(2.6, 2.8);
        room.tilt = d.uni(40.0, 45.0);
        const double r = d.uni(0.9, 1.5);
        main = room.at(r, 0);
        for (int attempt = 0; attempt < 20; ++attempt) {
            const Point q = room.at(r, d.uni(-15.0, 15.0));
            if (room.inside(q, 0.4)) {
                main = q;
                break;
            }
        }
    }

    QJsonObject scene;
    scene["name"] = QString("%1-%2").arg(situationName(situation)).arg(number);
    scene["start"] = "2014-03-12T10:00:00.000";
    scene["fps"] = 30;
    scene["seed"] = number + 1;
    QJsonObject roomJson;
    roomJson["size"] = arr({room.width, room.depth, 2.8});
    scene["room"] = roomJson;
    QJsonObject cam;
    cam["name"] = "cam0";
    cam["position"] = arr({room.camX, room.camY, room.camHeight});
    cam["yaw"] = room.yaw;
    cam["tilt"] = room.tilt;
    scene["cameras"] = QJsonArray{cam};
    QJsonObject floor;
    floor["name"] = "floor";
    floor["points"] = QJsonArray{arr({0.1, 0.1}), arr({room.width - 0.1, 0.1}),
                                 arr({room.width - 0.1, room.depth - 0.1}), arr({0.1, room.depth - 0.1})};
    scene["zones"] = QJsonArray{floor};

    QJsonArray furniture, people;
    const double enter = 1.0;
    double end = 0; // seconds the scene needs
    auto still = [&options](double own) { return options.stillSeconds >= 0 ? options.stillSeconds : own; };

    switch (situation) {
    case Situation::Walking: {
        addFurniture(room, d, furniture, true);
        const int count = 1 + d.below(3);
        for (int i = 0; i < count; ++i) {
            const double h = i == 0 ? height : d.uni(1.40, 2.00);
            QJsonObject who = person(d, i + 1, h);
            const double arrival = enter + 0.8 * i;
            who["enter"] = arrival;
            // People keep out of each other's way: a plan that brings this
            // person nearer another than two people side by side is drawn
            // again.
            QJsonObject best;
            double bestEnd = 0, bestDistance = -1;
            for (int plan = 0; plan < kWalkingPlans && bestDistance < kSideBySide; ++plan) {
                QJsonObject p = who;
                const Point from = doorway(room, d);
                p["start"] = arr({from.x, from.y});
                p["heading"] = d.uni(0.0, 360.0);
                std::vector<Point> to = places(room, d, h, 3);
                if (to.empty())
                    to.push_back(main);
                const double v = d.uni(0.6, 1.2);
                QJsonArray actions{walk(to, v)};
                actions.append(turnSomewhere(d));
                actions.append(timed("wait", 4.0));
                p["actions"] = actions;
                const double planEnd = std::max(end, arrival + pathLength(from, to) / v + 6.0);
                QJsonArray trial = people;
                trial.append(p);
                const double distance = leastDistanceOfLast(scene, furniture, trial, planEnd);
                if (distance > bestDistance) {
                    best = p;
                    bestEnd = planEnd;
                    bestDistance = distance;
                }
            }
            // A room whose view leaves no such way takes no more walkers.
            if (bestDistance < kSideBySide)
                break;
            people.append(best);
            end = bestEnd;
        }
        break;
    }
    case Situation::SeatedLong:
    case Situation::SeatedFar:
    case Situation::SeatedWalkerPasses: {
        double yaw = 0;
        const Point front = seatAt(room, d, main, furniture, yaw);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        QJsonObject sit;
        sit["do"] = "sit";
        sit["chair"] = "seat";
        sit["duration"] = 1.8;
        const double seconds = still(situation == Situation::SeatedLong  ? 150.0
                                     : situation == Situation::SeatedFar ? 30.0
                                                                         : 20.0);
        p["actions"] = QJsonArray{walk({front}, speed), sit, timed("wait", seconds), timed("standup", 1.6),
                                  walk({out}, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        const double seated = enter + pathLength(from, {front}) / speed + 1.8;
        end = seated + seconds + 1.6 + pathLength(front, {out}) / speed + 3.0;
        if (situation == Situation::SeatedWalkerPasses)
            people.append(walkerInFront(room, d, main, seated + 3.0));
        break;
    }
    case Situation::SideBySide: {
        addFurniture(room, d, furniture, true);
        // Two parallel paths 0.5 m apart through the main place.
        Point a, b;
        if (!place(room, d, height, 1.5, 6.0, 1.0, a))
            a = main;
        b = main;
        for (int k = 0; k < 20 && std::hypot(b.x - a.x, b.y - a.y) < 2.0; ++k)
            place(room, d, height, 1.5, 6.0, 1.0, b);
        const double second = d.uni(1.40, 2.00);
        const Point out = doorway(room, d);
        const double stop = d.uni(3.0, 6.0);
        end = walkTogether(d, a, b, out, {height, second}, speed, enter, stop, nullptr, people);
        break;
    }
    case Situation::PresentAtStart: {
        addFurniture(room, d, furniture, true);
        QJsonObject p = person(d, 1, height);
        p["enter"] = 0.0;
        p["start"] = arr({main.x, main.y});
        p["heading"] = d.uni(0.0, 360.0);
        std::vector<Point> to = places(room, d, height, 2);
        const Point out = doorway(room, d);
        to.push_back(out);
        const double wait = d.uni(2.0, 5.0);
        p["actions"] = QJsonArray{timed("wait", wait), walk(to, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = wait + pathLength(main, to) / speed + 4.0;
        break;
    }
    case Situation::LyingFloor: {
        addFurniture(room, d, furniture, true);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        QJsonObject lie;
        lie["do"] = "lie";
        lie["at"] = arr({main.x, main.y});
        lie["heading"] = d.uni(0.0, 360.0);
        lie["duration"] = 2.5;
        const double seconds = still(60.0);
        p["actions"] = QJsonArray{walk({main}, speed), lie, timed("wait", seconds), timed("standup", 2.0),
                                  walk({out}, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = enter + (pathLength(from, {main}) + pathLength(main, {out})) / speed + 2.5 + seconds + 2.0 + 3.0;
        break;
    }
    case Situation::StandingStill: {
        addFurniture(room, d, furniture, true);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        const QJsonObject turn = turnSomewhere(d);
        const double seconds = still(60.0);
        end = standThere(p, from, main, out, turn, seconds, speed, enter, people);
        break;
    }
    case Situation::UnderCamera:
    case Situation::TallFar: {
        addFurniture(room, d, furniture, true);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        const QJsonObject turn = turnSomewhere(d);
        const double seconds = still(situation == Situation::TallFar ? 10.0 : 6.0);
        end = standThere(p, from, main, out, turn, seconds, speed, enter, people);
        break;
    }
    case Situation::FloorLamp: {
        addFurniture(room, d, furniture, true);
        // The lamp at the image's left or right edge (the image spans about
        // 31 degrees either side), 1.5 to 4.5 m from the camera.
        const double side = d.below(2) ? 1.0 : -1.0;
        Point at = room.at(2.5, side * 27.0);
        for (int attempt = 0; attempt < 40; ++attempt) {
            const Point q = room.at(d.uni(1.5, 4.5), side * d.uni(25.0, 30.0));
            if (room.inside(q, 0.3)) {
                at = q;
                break;
            }
        }
        QJsonObject lamp;
        lamp["name"] = "lamp";
        lamp["type"] = "floorlamp";
        lamp["centre"] = arr({at.x, at.y});
        lamp["radius"] = d.uni(0.15, 0.25);
        lamp["size"] = arr({0.4, 0.4, d.uni(1.5, 1.75)});
        lamp["colour"] = colour(d);
        furniture.append(lamp);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        std::vector<Point> to = places(room, d, height, 3);
        to.push_back(out);
        p["actions"] = QJsonArray{walk(to, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = enter + pathLength(from, to) / speed + 3.0;
        break;
    }
    case Situation::CloseTogether: {
        addFurniture(room, d, furniture, true);
        // Two parallel paths 0.5 m apart from a doorway to the main place,
        // across the view where they stop.
        const Point a = doorway(room, d);
        const double second = d.uni(1.40, 2.00);
        const Point out = doorway(room, d);
        const double stop = d.uni(5.0, 8.0);
        const double towardsCamera = std::atan2(room.camY - main.y, room.camX - main.x) * 180.0 / kPi;
        end = walkTogether(d, a, main, out, {height, second}, speed, enter, stop, &towardsCamera, people);
        break;
    }
    case Situation::WideStance:
    case Situation::RaisedArm:
    case Situation::NearWall: {
        addFurniture(room, d, furniture, true);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        QJsonObject turn = turnSomewhere(d);
        if (situation == Situation::WideStance)
            p["stance"] = d.uni(0.30, 0.42) * height;
        if (situation == Situation::RaisedArm)
            p["raisedArm"] = d.uni(60.0, 170.0);
        if (situation == Situation::NearWall) {
            // A wall-high cupboard's front right behind the person, who
            // faces the camera's side: the back 0.05 to 0.15 m from it (the
            // body's middle about 0.12 m further in).
            const double facing = std::atan2(room.camY - main.y, room.camX - main.x) * 180.0 / kPi +
                                  d.uni(-30.0, 30.0);
            const double depth = 0.6, behind = d.uni(0.17, 0.27) + depth / 2;
            QJsonObject wall;
            wall["name"] = "wardrobe";
            wall["type"] = "box";
            wall["centre"] = arr({main.x - behind * std::cos(radians(facing)),
                                  main.y - behind * std::sin(radians(facing))});
            wall["size"] = arr({depth, d.uni(1.0, 1.6), d.uni(1.9, 2.1)});
            wall["yaw"] = facing;
            wall["colour"] = colour(d);
            furniture.append(wall);
            turn["heading"] = facing;
            // In and out on the camera's side, never through the cupboard.
            from = room.at(1.0, d.uni(-20.0, 20.0));
            out = from;
            p["start"] = arr({from.x, from.y});
        }
        const double seconds = still(8.0);
        end = standThere(p, from, main, out, turn, seconds, speed, enter, people);
        break;
    }
    case Situation::StillStartStanding: {
        addFurniture(room, d, furniture, true);
        QJsonObject p = person(d, 1, height);
        p["enter"] = 0.0;
        p["start"] = arr({main.x, main.y});
        p["heading"] = d.uni(0.0, 360.0);
        const Point out = doorway(room, d);
        const double seconds = still(6.0);
        p["actions"] = QJsonArray{timed("wait", seconds), walk({out}, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = seconds + pathLength(main, {out}) / speed + 3.0;
        break;
    }
    case Situation::StillStartSeated: {
        double yaw = 0;
        const Point front = seatAt(room, d, main, furniture, yaw);
        const Point out = doorway(room, d);
        QJsonObject p = person(d, 1, height);
        // Seated before the first frame: the sitting down lies before it.
        const double sitting = 1.8;
        p["enter"] = -sitting - 0.2;
        p["start"] = arr({front.x, front.y});
        p["heading"] = yaw + 180.0;
        QJsonObject sit;
        sit["do"] = "sit";
        sit["chair"] = "seat";
        sit["duration"] = sitting;
        const double seconds = still(6.0);
        p["actions"] = QJsonArray{sit, timed("wait", seconds + 0.2), timed("standup", 1.6), walk({out}, speed),
                                  QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = seconds + 1.6 + pathLength(front, {out}) / speed + 3.0;
        break;
    }
    case Situation::StillStartLying: {
        addFurniture(room, d, furniture, true);
        const Point out = doorway(room, d);
        QJsonObject p = person(d, 1, height);
        const double lying = 2.5;
        p["enter"] = -lying - 0.5;
        p["start"] = arr({main.x, main.y});
        p["heading"] = d.uni(0.0, 360.0);
        QJsonObject lie;
        lie["do"] = "lie";
        lie["at"] = arr({main.x, main.y});
        lie["heading"] = d.uni(0.0, 360.0);
        lie["duration"] = lying;
        const double seconds = still(6.0);
        p["actions"] = QJsonArray{lie, timed("wait", seconds + 0.5), timed("standup", 2.0), walk({out}, speed),
                                  QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = seconds + 2.0 + pathLength(main, {out}) / speed + 3.0;
        break;
    }
    case Situation::BlankFrames: {
        addFurniture(room, d, furniture, true);
        Point from, out;
        QJsonObject p = visitor(room, d, height, enter, from, out);
        std::vector<Point> to = places(room, d, height, 3);
        if (to.empty())
            to.push_back(main);
        to.push_back(out);
        p["actions"] = QJsonArray{walk(to, speed), QJsonObject{{"do", "leave"}}};
        people.append(p);
        end = enter + pathLength(from, to) / speed + 3.0;
        // Once the person is in: one frame all 0, one saturated, a second of
        // frames all 0, then one more, each a second apart.
        const int first = int(30 * (enter + 1.5));
        struct Blank
        {
            int first, last;
            const char* depth;
        };
        const Blank blanks[] = {{first, first, "zero"},
                                {first + 30, first + 30, "saturated"},
                                {first + 60, first + 89, "zero"},
                                {first + 120, first + 120, "zero"}};
        QJsonArray runs;
        for (const Blank& b : blanks)
            if (b.last < int(30 * end))
                runs.append(QJsonObject{{"first", b.first}, {"last", b.last}, {"depth", b.depth}});
        scene["sensor"] = QJsonObject{{"blankFrames", runs}};
        break;
    }
    case Situation::Count:
        break;
    }
    keepWalksClearOfFurniture(room, std::uint32_t(number) * 40503u + 17u * std::uint32_t(int(situation)) + 3u, people,
                              furniture);
    scene["furniture"] = furniture;
    scene["people"] = people;
    scene["duration"] = std::ceil(end + 1.0);
    return QJsonDocument(scene).toJson(QJsonDocument::Compact);
}

} // namespace trainingScenes
