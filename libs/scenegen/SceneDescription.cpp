/*
 * Turns the JSON text of a scene into a checked SceneDescription, and answers questions about its
 * times, light level and furniture. fromFile passes the file's bytes to fromJson, which fills a
 * local scene section by section through one Reader. The Reader remembers the first fault while
 * reading goes on, and the caller's scene is written only if there was none. The order of sections
 * matters: the room comes before the lighting, because lamps are checked against its size, and the
 * seed and clothing switch come before the people they dress. Names that actions refer to are
 * checked last, once all furniture is known.
 */
#include "SceneDescription.h"

#include "SceneRandom.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The getters record a fault and still return a value, so parsing can run to the end without a
// test after each call. That value may be out of range, so only an empty error string says that
// what was read can be used.
struct Reader
{
    // The first fault found; empty means none so far.
    QString error;

    // Later faults are often consequences of the first, so they do not replace it. The constant
    // false lets a bool reader end with "return fail(...)".
    bool fail(const QString& what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    // An absent key silently gives the fallback, but a key that is present with another type, JSON
    // null included, is a fault.
    double number(const QJsonObject& o, const char* key, double fallback, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble()) {
            fail(where + ": \"" + key + "\" must be a number");
            return fallback;
        }
        return v.toDouble();
    }

    double positive(const QJsonObject& o, const char* key, double fallback, const QString& where)
    {
        // The fallback goes through the same test as a value from the file, so it must be positive
        // too.
        const double v = number(o, key, fallback, where);
        // Written as a negation so that a NaN would fail as well.
        if (!(v > 0))
            fail(where + ": \"" + key + "\" must be greater than 0");
        return v;
    }

    // A whole number within [lo, hi].
    int whole(const QJsonObject& o, const char* key, int fallback, int lo, int hi, const QString& where)
    {
        const double v = number(o, key, fallback, where);
        // The range test also bounds the cast below, as lo and hi are ints. A fraction fails the
        // second part: 640.5 differs from its floor, 640.
        if (!(v >= lo && v <= hi) || v != std::floor(v)) {
            fail(where + ": \"" + key + "\" must be a whole number from " + QString::number(lo) + " to "
                 + QString::number(hi));
            return fallback;
        }
        return int(v);
    }

    double probability(const QJsonObject& o, const char* key, double fallback, const QString& where)
    {
        const double v = number(o, key, fallback, where);
        // Both ends are allowed. A value outside is reported but still returned.
        if (!(v >= 0 && v <= 1))
            fail(where + ": \"" + key + "\" must lie between 0 and 1");
        return v;
    }

    // [x, y] or [x, y, z]; z defaults to 0.
    bool point(const QJsonValue& v, Vec3& out, const QString& where)
    {
        // toArray gives an empty array for any other type. out is written only after every check
        // has passed, so a faulty point leaves it unchanged.
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() < 2 || a.size() > 3)
            return fail(where + ": expected [x, y] or [x, y, z]");
        for (const QJsonValue& c : a)
            if (!c.isDouble())
                return fail(where + ": coordinates must be numbers");
        out = Vec3(a[0].toDouble(), a[1].toDouble(), a.size() > 2 ? a[2].toDouble() : 0.0);
        return true;
    }

    // An absent key is no fault and leaves out as it was, so the caller's default stands. Callers
    // for whom the point is compulsory test contains themselves.
    void pointKey(const QJsonObject& o, const char* key, Vec3& out, const QString& where)
    {
        if (o.contains(key))
            point(o.value(key), out, where + "." + key);
    }

    void colour(const QJsonObject& o, const char* key, Vec3& out, const QString& where)
    {
        if (!o.contains(key))
            return;
        // A value that is not an array becomes an empty one here and fails the size test.
        const QJsonArray a = o.value(key).toArray();
        if (a.size() != 3) {
            fail(where + ": \"" + key + "\" must be [R, G, B]");
            return;
        }
        // All three components are checked before out is set, so a colour is never half replaced.
        // Fractions are accepted.
        for (const QJsonValue& c : a)
            if (!c.isDouble() || c.toDouble() < 0 || c.toDouble() > 255) {
                fail(where + ": \"" + key + "\" components must be numbers from 0 to 255");
                return;
            }
        out = Vec3(a[0].toDouble(), a[1].toDouble(), a[2].toDouble());
    }

    // An empty string in the file is returned as it is, not replaced by the fallback, so callers
    // that need a name must test for emptiness.
    QString text(const QJsonObject& o, const char* key, const QString& fallback, const QString& where)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isString()) {
            fail(where + ": \"" + key + "\" must be a string");
            return fallback;
        }
        return v.toString();
    }
};

// The fields c holds on entry serve as fallbacks, so the caller sets the default name first.
void readCamera(Reader& r, const QJsonObject& o, SceneDescription::Camera& c, const QString& where)
{
    c.name = r.text(o, "name", c.name, where);
    // The name is a folder of the output: one plain path component.
    static const QRegularExpression plain("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$");
    // The pattern allows dots after the first character, so "a..b" would match it; the second test
    // refuses that.
    if (!plain.match(c.name).hasMatch() || c.name.contains(".."))
        r.fail(where + ": \"name\" must be 1 to 64 letters, digits, '_', '-' or '.', without \"..\" and not "
                       "starting with '.' or '-' (it names the camera's output folder)");
    c.width = r.whole(o, "width", c.width, 1, SceneDescription::kMaxImageSide, where);
    c.height = r.whole(o, "height", c.height, 1, SceneDescription::kMaxImageSide, where);
    c.fx = r.positive(o, "fx", c.fx, where);
    c.fy = r.positive(o, "fy", c.fy, where);
    // The principal point defaults to the middle of the image size just read, not to the struct's
    // 320 and 240: a width of 1280 gives cx 640. Width and height must therefore be read first.
    c.cx = r.number(o, "cx", c.width / 2.0, where);
    c.cy = r.number(o, "cy", c.height / 2.0, where);
    r.pointKey(o, "position", c.position, where);
    // "lookAt" wins over "yaw" and "tilt", which are then not read. It is relative to the camera,
    // so the position must already be set.
    if (o.contains("lookAt")) {
        Vec3 target;
        if (r.point(o.value("lookAt"), target, where + ".lookAt")) {
            const Vec3 d = target - c.position;
            const double horizontal = std::hypot(d.x, d.y);
            // Without a horizontal offset the yaw would be undefined.
            if (horizontal < 1e-6) {
                r.fail(where + ": \"lookAt\" straight below the camera is not supported");
                return;
            }
            // Example: from (0.3, 0.3, 2.5) to (3.3, 3.3, 0), d is (3, 3, -2.5) and horizontal is
            // 4.24, giving a yaw of 45 and a tilt of about 30.5 degrees. d.z is negated because
            // tilt counts downwards.
            c.yaw = std::atan2(d.y, d.x) * 180 / M_PI;
            c.tilt = std::atan2(-d.z, horizontal) * 180 / M_PI;
        }
    } else {
        c.yaw = r.number(o, "yaw", c.yaw, where);
        c.tilt = r.number(o, "tilt", c.tilt, where);
    }
    // Applies to both ways of aiming. A target 2.5 m below and 0.01 m aside passes the test for a
    // horizontal offset, but its tilt of about 89.8 degrees is refused here.
    if (c.tilt <= -89 || c.tilt >= 89)
        r.fail(where + ": the tilt must lie between -89 and 89 degrees");
}

// Each kind reads only its own keys and ignores others. After a fault the action may be half
// filled; the caller still appends it, and the recorded error makes the whole scene fail.
void readAction(Reader& r, const QJsonObject& o, SceneDescription::Action& a, const QString& where)
{
    using Action = SceneDescription::Action;
    // A missing "do" gives an empty kind, which ends up in the unknown action branch.
    const QString kind = r.text(o, "do", QString(), where);
    if (kind == "walk") {
        a.kind = Action::Walk;
        // Empty also when "to" is missing or is not an array, so one test covers all three cases.
        const QJsonArray path = o.value("to").toArray();
        if (path.isEmpty()) {
            r.fail(where + ": a walk needs \"to\": a list of way-points");
            return;
        }
        // A single point may be given as [x, y] too.
        if (path[0].isDouble()) {
            Vec3 p;
            if (r.point(o.value("to"), p, where + ".to"))
                a.waypoints.push_back(p);
        } else {
            for (int i = 0; i < path.size(); ++i) {
                Vec3 p;
                // A faulty way-point is left out, and its index appears in the message.
                if (r.point(path[i], p, where + ".to[" + QString::number(i) + "]"))
                    a.waypoints.push_back(Vec3(p.x, p.y, 0));
            }
        }
        a.speed = r.positive(o, "speed", a.speed, where);
        a.stepLength = r.positive(o, "step", a.stepLength, where);
        a.label = r.text(o, "label", QString(), where);
        if (a.stepLength > 1.2)
            r.fail(where + ": \"step\" must not exceed 1.2 m");
    } else if (kind == "wait" || kind == "stand") {
        a.kind = Action::Wait;
        a.duration = r.positive(o, "duration", a.duration, where);
    } else if (kind == "turn") {
        a.kind = Action::Turn;
        a.duration = r.positive(o, "duration", a.duration, where);
        // "towards" wins when both are given; hasTowards tells later code which of the two fields
        // counts.
        if (o.contains("towards")) {
            a.hasTowards = true;
            r.pointKey(o, "towards", a.towards, where);
        } else if (o.contains("heading")) {
            a.heading = r.number(o, "heading", 0, where);
        } else {
            r.fail(where + ": a turn needs \"heading\" or \"towards\"");
        }
    } else if (kind == "sit") {
        a.kind = Action::Sit;
        // Sitting and standing up default to 1.5 s and lying to 2 s, instead of the struct's 1 s.
        a.duration = r.positive(o, "duration", 1.5, where);
        a.target = r.text(o, "chair", QString(), where);
        if (a.target.isEmpty())
            r.fail(where + ": sitting needs \"chair\"");
    } else if (kind == "standup") {
        a.kind = Action::StandUp;
        a.duration = r.positive(o, "duration", 1.5, where);
    } else if (kind == "lie") {
        a.kind = Action::Lie;
        a.duration = r.positive(o, "duration", 2.0, where);
        a.target = r.text(o, "on", QString(), where);
        // An empty target stands for the floor. When a bed is named, "at" and "heading" are not
        // read.
        if (a.target.isEmpty()) {
            if (!o.contains("at"))
                r.fail(where + ": lying needs \"on\" (a bed) or \"at\" (a floor point)");
            r.pointKey(o, "at", a.at, where);
            a.heading = r.number(o, "heading", 0, where);
        }
    } else if (kind == "leave") {
        a.kind = Action::Leave;
        // Read with number, not positive, because leaving may take no time at all.
        a.duration = r.number(o, "duration", 0.2, where);
        if (a.duration < 0)
            r.fail(where + ": \"duration\" must not be negative");
    } else if (kind == "enter") {
        a.kind = Action::Enter;
        a.after = r.number(o, "after", 0, where);
        if (a.after < 0)
            r.fail(where + ": \"after\" must not be negative");
        // The origin and heading 0 are valid values, so presence is kept in separate flags;
        // otherwise an omitted key could not be told from a given zero.
        a.hasAt = o.contains("at");
        r.pointKey(o, "at", a.at, where);
        a.at.z = 0;
        a.hasHeading = o.contains("heading");
        a.heading = r.number(o, "heading", 0, where);
    } else {
        r.fail(where + ": unknown action \"" + kind + "\"");
    }
}

// Colours drawn for what a person's entry does not give, so that people
// differ in clothing unless told otherwise.
void dressPerson(SceneDescription::Person& p, const QJsonObject& o, std::uint64_t seed)
{
    static const Vec3 skins[] = {{224, 172, 140}, {198, 134, 66}, {141, 85, 36}, {255, 219, 172}, {170, 110, 70}};
    static const Vec3 hairs[] = {{60, 40, 25}, {20, 15, 10}, {110, 75, 40}, {175, 140, 90}, {125, 120, 118}, {35, 25, 20}};
    static const Vec3 shirts[] = {{40, 90, 170}, {170, 40, 40}, {30, 110, 60}, {220, 190, 60}, {235, 235, 230},
                                  {35, 35, 40},  {120, 60, 140}, {230, 120, 40}, {120, 150, 190}, {200, 175, 140},
                                  {150, 30, 80}, {90, 130, 90}};
    static const Vec3 trousers[] = {{40, 45, 80}, {30, 30, 35}, {90, 90, 95}, {60, 50, 40}, {150, 130, 100},
                                    {20, 40, 90}, {110, 40, 40}};
    static const Vec3 shoes[] = {{30, 25, 20}, {20, 20, 20}, {200, 200, 200}, {90, 60, 40}};
    // Seeded from the scene seed and the person's id, so one person's colours do not depend on how
    // many others there are. An id left out comes from the list position, so inserting someone
    // earlier can then change the clothes.
    SceneRandom rng(SceneRandom::mix(seed, std::uint64_t(p.id) + 0x5eed));
    // The remainder keeps k inside the table. Changing a table's length therefore changes which
    // colour an existing seed picks.
    auto pick = [&](const char* key, Vec3& out, const Vec3* table, size_t n) {
        const size_t k = size_t(rng.next() % n); // drawn in any case, so each colour has its own draw
        if (!o.contains(key))
            out = table[k];
    };
    // The order of these calls decides which draw each colour gets. Add new colours at the end, or
    // existing scenes change their look.
    pick("skin", p.skin, skins, std::size(skins));
    pick("hair", p.hair, hairs, std::size(hairs));
    pick("shirt", p.shirt, shirts, std::size(shirts));
    pick("trousers", p.trousers, trousers, std::size(trousers));
    pick("shoes", p.shoes, shoes, std::size(shoes));
}

// Needs the final s.roomSize, as lamp positions are tested against it.
void readLighting(Reader& r, const QJsonObject& o, SceneDescription& s)
{
    const QString w = "lighting";
    SceneDescription::Lighting& l = s.lighting;
    const QJsonValue ambient = o.value("ambient");
    // An array gives the start and end of a drift; otherwise one number sets both, so the level
    // stays constant.
    if (ambient.isArray()) {
        const QJsonArray a = ambient.toArray();
        if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble()) {
            r.fail(w + ": \"ambient\" must be a level or [start, end]");
        } else {
            l.ambientStart = a[0].toDouble();
            l.ambientEnd = a[1].toDouble();
        }
    } else {
        l.ambientStart = l.ambientEnd = r.number(o, "ambient", l.ambientStart, w);
    }
    l.main = r.number(o, "main", l.main, w);
    // A value that is not a boolean counts as true.
    if (o.contains("shadows"))
        l.shadows = o.value("shadows").toBool(true);
    if (!(l.ambientStart >= 0 && l.ambientStart <= 2 && l.ambientEnd >= 0 && l.ambientEnd <= 2 && l.main >= 0
          && l.main <= 2))
        r.fail(w + ": light levels must lie between 0 and 2");
    const QJsonArray lamps = o.value("lamps").toArray();
    for (int i = 0; i < lamps.size(); ++i) {
        const QJsonObject lo = lamps[i].toObject();
        const QString lw = w + ".lamps[" + QString::number(i) + "]";
        SceneDescription::Lamp lamp;
        // pointKey accepts a missing key silently, so its presence is tested here.
        if (!lo.contains("position"))
            r.fail(lw + ": \"position\" is required");
        r.pointKey(lo, "position", lamp.position, lw);
        const Vec3& p = lamp.position;
        // The bounds are strict: in the default room of 6 x 5 x 2.8 m, a lamp at z = 2.8 is
        // refused.
        if (!(p.x > 0 && p.y > 0 && p.z > 0 && p.x < s.roomSize.x && p.y < s.roomSize.y && p.z < s.roomSize.z))
            r.fail(lw + ": \"position\" must lie inside the room");
        lamp.intensity = r.number(lo, "intensity", lamp.intensity, lw);
        if (!(lamp.intensity >= 0 && lamp.intensity <= 2))
            r.fail(lw + ": \"intensity\" must lie between 0 and 2");
        lamp.on = r.number(lo, "on", lamp.on, lw);
        lamp.off = r.number(lo, "off", lamp.off, lw);
        l.lamps.push_back(lamp);
    }
    if (l.lamps.size() > 8)
        r.fail(w + ": at most 8 lamps");
}

} // namespace

// Times outside the scene keep the level of the nearer end, and a duration of 0 gives ambientStart
// instead of a division by zero. Example: from 0.4 to 1.0 over 10 s, t = 5 gives u = 0.5 and a
// level of 0.7.
double SceneDescription::ambientAt(double t) const
{
    const double u = duration > 0 ? std::clamp(t / duration, 0.0, 1.0) : 0.0;
    return lighting.ambientStart + (lighting.ambientEnd - lighting.ambientStart) * u;
}

int SceneDescription::frameCount() const
{
    // A part frame at the end is dropped. The small term catches products that land just below a
    // whole number: 0.29 s at 100 fps gives 28.999999999999996 in doubles, which must count as 29
    // frames.
    return int(std::floor(duration * fps + 1e-9));
}

QDateTime SceneDescription::frameTime(int frame) const
{
    // Computed from the frame number rather than by adding up rounded steps, so rounding does not
    // accumulate: at 30 fps, frames 1, 2 and 3 fall at 33, 67 and 100 ms. fps must not be 0, which
    // fromJson ensures.
    return start.addMSecs(qint64(std::llround(frame * 1000.0 / fps)));
}

// The first piece with the name wins, and nullptr means there is none. The pointer refers into the
// furniture vector, so it becomes invalid when the vector is changed or the scene is destroyed.
const SceneDescription::Furniture* SceneDescription::findFurniture(const QString& n) const
{
    for (const Furniture& f : furniture)
        if (f.name == n)
            return &f;
    return nullptr;
}

// error may be null. If the file cannot be opened, scene is left as it was.
bool SceneDescription::fromFile(const QString& path, SceneDescription& scene, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    return fromJson(file.readAll(), scene, error);
}

bool SceneDescription::fromJson(const QByteArray& json, SceneDescription& scene, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A null document means a syntax error, reported with its offset; a valid document whose root
    // is an array gets the second message.
    if (doc.isNull() || !doc.isObject()) {
        if (error)
            *error = doc.isNull() ? "JSON: " + parseError.errorString() + " at offset "
                                        + QString::number(parseError.offset)
                                  : QString("the scene must be a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    Reader r;
    // Starts with the struct defaults, which then serve as fallbacks for absent keys.
    SceneDescription s;
    s.name = r.text(root, "name", s.name, "scene");
    const QString startText = r.text(root, "start", "2014-03-12T10:00:00.000", "scene");
    s.start = QDateTime::fromString(startText, Qt::ISODateWithMs);
    if (!s.start.isValid())
        r.fail("scene: \"start\" must be a date-time such as 2014-03-12T10:00:00.000");
    // Keeps the date and clock digits and takes them as local time, even if the text carried a "Z"
    // or an offset.
    s.start.setTimeSpec(Qt::LocalTime);
    s.fps = r.positive(root, "fps", s.fps, "scene");
    s.duration = r.positive(root, "duration", s.duration, "scene");
    if (s.fps > 1000)
        r.fail("scene: \"fps\" must not exceed 1000");
    // The product bounds frameCount: 30 fps for 1200 s gives 36000 frames, which is just allowed.
    if (s.fps * s.duration > kMaxFrames)
        r.fail("scene: \"fps\" x \"duration\" gives more than " + QString::number(kMaxFrames) + " frames");
    const double seed = r.number(root, "seed", 1, "scene");
    // JSON numbers arrive as doubles, which hold every whole number exactly only up to 2 to the
    // power 53, the limit used here.
    if (seed < 0 || seed != std::floor(seed) || seed > 9007199254740992.0)
        r.fail("scene: \"seed\" must be a whole number from 0");
    s.seed = std::uint64_t(seed);

    if (root.contains("sensor")) {
        const QJsonObject o = root.value("sensor").toObject();
        const QString w = "sensor";
        if (o.contains("enabled"))
            s.sensor.enabled = o.value("enabled").toBool(true);
        s.sensor.minRange = r.number(o, "minRange", s.sensor.minRange, w);
        s.sensor.maxRange = r.positive(o, "maxRange", s.sensor.maxRange, w);
        s.sensor.baseline = r.number(o, "baseline", s.sensor.baseline, w);
        s.sensor.disparityNoise = r.number(o, "disparityNoise", s.sensor.disparityNoise, w);
        s.sensor.disparityStep = r.number(o, "disparityStep", s.sensor.disparityStep, w);
        s.sensor.dropout = r.number(o, "dropout", s.sensor.dropout, w);
        s.sensor.edgeDropout = r.number(o, "edgeDropout", s.sensor.edgeDropout, w);
        s.sensor.edgeStep = r.number(o, "edgeStep", s.sensor.edgeStep, w);
        s.sensor.grazingCos = r.number(o, "grazingCos", s.sensor.grazingCos, w);
        s.sensor.colourNoise = r.number(o, "colourNoise", s.sensor.colourNoise, w);
        s.sensor.flyingPixels = r.probability(o, "flyingPixels", s.sensor.flyingPixels, w);
        s.sensor.hairDropout = r.probability(o, "hairDropout", s.sensor.hairDropout, w);
        s.sensor.darkDropout = r.probability(o, "darkDropout", s.sensor.darkDropout, w);
        s.sensor.darkLevel = r.number(o, "darkLevel", s.sensor.darkLevel, w);
        if (s.sensor.darkLevel < 0 || s.sensor.darkLevel > 255)
            r.fail("sensor: \"darkLevel\" must lie between 0 and 255");
        if (s.sensor.dropout < 0 || s.sensor.dropout > 1 || s.sensor.edgeDropout < 0 || s.sensor.edgeDropout > 1)
            r.fail("sensor: probabilities must lie between 0 and 1");
        if (s.sensor.disparityStep < 0 || s.sensor.disparityNoise < 0 || s.sensor.colourNoise < 0)
            r.fail("sensor: noise and step must not be negative");
        if (s.sensor.baseline <= 0)
            r.fail("sensor: \"baseline\" must be greater than 0");
        const QJsonArray blank = o.value("blankFrames").toArray();
        for (int i = 0; i < blank.size(); ++i) {
            const QJsonObject b = blank[i].toObject();
            const QString where = w + ".blankFrames[" + QString::number(i) + "]";
            SceneDescription::Sensor::Blank run;
            run.first = int(r.number(b, "first", 0, where));
            // Without "last" the run is a single frame.
            run.last = int(r.number(b, "last", run.first, where));
            const QString depth = r.text(b, "depth", "zero", where);
            // "zero" needs no assignment, as value starts at 0.
            if (depth == "saturated")
                run.value = 65535;
            else if (depth != "zero")
                r.fail(where + ": \"depth\" is \"zero\" or \"saturated\"");
            if (run.first < 0 || run.last < run.first)
                r.fail(where + ": \"first\" must be a frame from 0 and \"last\" not before it");
            // blankValue returns the first run that contains a frame, so where runs overlap the
            // earlier entry in the file decides.
            s.sensor.blankFrames.push_back(run);
        }
    }

    if (root.contains("room")) {
        const QJsonObject o = root.value("room").toObject();
        const QJsonArray size = o.value("size").toArray();
        if (o.contains("size")) {
            if (size.size() != 3 || !(size[0].toDouble() > 0 && size[1].toDouble() > 0 && size[2].toDouble() > 0))
                r.fail("room: \"size\" must be [length, width, height] in metres");
            else
                s.roomSize = Vec3(size[0].toDouble(), size[1].toDouble(), size[2].toDouble());
        }
        r.colour(o, "wallColour", s.wallColour, "room");
        r.colour(o, "floorColour", s.floorColour, "room");
        // The default depends on the size read above: the default room puts the light at (3, 2.5,
        // 2.7). A "light" key then replaces it.
        s.lightPosition = Vec3(s.roomSize.x / 2, s.roomSize.y / 2, s.roomSize.z - 0.1);
        r.pointKey(o, "light", s.lightPosition, "room");
    } else {
        s.lightPosition = Vec3(s.roomSize.x / 2, s.roomSize.y / 2, s.roomSize.z - 0.1);
    }

    if (root.contains("lighting"))
        readLighting(r, root.value("lighting").toObject(), s);
    // Must be known before the people are read, as it decides whether dressPerson runs.
    if (root.contains("variedClothing"))
        s.variedClothing = root.value("variedClothing").toBool(true);

    const QJsonArray furniture = root.value("furniture").toArray();
    for (int i = 0; i < furniture.size(); ++i) {
        const QJsonObject o = furniture[i].toObject();
        const QString w = "furniture[" + QString::number(i) + "]";
        Furniture f;
        f.name = r.text(o, "name", "object" + QString::number(i), w);
        f.type = r.text(o, "type", f.type, w);
        // The usual size of each type is set before "size" is looked at, so a size in the file
        // replaces it.
        if (f.type == "chair")
            f.size = Vec3(0.45, 0.45, 0.9);
        else if (f.type == "table")
            f.size = Vec3(1.2, 0.8, 0.75);
        else if (f.type == "bed")
            f.size = Vec3(2.0, 1.4, 0.5);
        else if (f.type == "floorlamp")
            f.size = Vec3(0.4, 0.4, 1.6);
        else if (f.type != "box" && f.type != "cylinder")
            r.fail(w + ": unknown type \"" + f.type + "\" (box, cylinder, chair, table, bed, floorlamp)");
        r.pointKey(o, "centre", f.centre, w);
        f.centre.z = 0;
        if (o.contains("size")) {
            const QJsonArray a = o.value("size").toArray();
            if (a.size() != 3 || !(a[0].toDouble() > 0 && a[1].toDouble() > 0 && a[2].toDouble() > 0))
                r.fail(w + ": \"size\" must be [length, width, height] in metres");
            else
                f.size = Vec3(a[0].toDouble(), a[1].toDouble(), a[2].toDouble());
        }
        f.radius = r.positive(o, "radius", f.radius, w);
        // For a cylinder size.z is the height; without a given size it becomes 0.75 m instead of
        // the struct's 1 m.
        if (f.type == "cylinder" && !o.contains("size"))
            f.size.z = 0.75;
        // Comes after the radius is read, since the general default of 0.3 has been filled in by
        // then. 0.2 is half the lamp's default width of 0.4.
        if (f.type == "floorlamp" && !o.contains("radius"))
            f.radius = 0.2;
        f.yaw = r.number(o, "yaw", f.yaw, w);
        f.seatHeight = r.positive(o, "seatHeight", f.seatHeight, w);
        r.colour(o, "colour", f.colour, w);
        // Without this test, furniture with no centre would silently keep the default position.
        if (!o.contains("centre"))
            r.fail(w + ": \"centre\" is required");
        s.furniture.push_back(f);
    }

    const QJsonArray zones = root.value("zones").toArray();
    for (int i = 0; i < zones.size(); ++i) {
        const QJsonObject o = zones[i].toObject();
        const QString w = "zones[" + QString::number(i) + "]";
        Zone z;
        z.name = r.text(o, "name", QString(), w);
        if (z.name.isEmpty())
            r.fail(w + ": a zone needs a name");
        const QJsonArray pts = o.value("points").toArray();
        if (pts.size() < 3)
            r.fail(w + ": a zone needs at least three points");
        for (int k = 0; k < pts.size(); ++k) {
            Vec3 p;
            // Any z is dropped, since a zone is a polygon on the floor.
            if (r.point(pts[k], p, w + ".points[" + QString::number(k) + "]"))
                z.points.push_back(Vec3(p.x, p.y, 0));
        }
        s.zones.push_back(z);
    }

    const QJsonArray cameras = root.value("cameras").toArray();
    for (int i = 0; i < cameras.size(); ++i) {
        Camera c;
        // Set before the call so that it acts as the fallback: unnamed cameras become cam0, cam1
        // and so on.
        c.name = "cam" + QString::number(i);
        readCamera(r, cameras[i].toObject(), c, "cameras[" + QString::number(i) + "]");
        // Only the cameras already accepted are compared. Names must differ because each one is an
        // output folder.
        for (const Camera& other : s.cameras)
            if (other.name == c.name)
                r.fail("cameras: the name \"" + c.name + "\" is used twice");
        s.cameras.push_back(c);
    }
    if (s.cameras.empty())
        r.fail("scene: at least one camera is needed");
    if (s.cameras.size() > size_t(kMaxCameras))
        r.fail("scene: at most " + QString::number(kMaxCameras) + " cameras");

    const QJsonArray people = root.value("people").toArray();
    for (int i = 0; i < people.size(); ++i) {
        const QJsonObject o = people[i].toObject();
        const QString w = "people[" + QString::number(i) + "]";
        Person p;
        // The default id can clash with a given one: if the first person has id 2 and the second
        // has none, the second also gets 2 and is reported below as used twice.
        p.id = r.whole(o, "id", i + 1, 1, kMaxPersonId, w);
        p.height = r.number(o, "height", p.height, w);
        if (p.height < 1.2 || p.height > 2.2)
            r.fail(w + ": \"height\" must lie between 1.2 and 2.2 m");
        p.build = r.number(o, "build", p.build, w);
        if (p.build < 0.6 || p.build > 1.6)
            r.fail(w + ": \"build\" must lie between 0.6 and 1.6");
        p.stance = r.number(o, "stance", p.stance, w);
        // 0 is a special value meaning the width of the hips, so it is exempt from the range.
        if (p.stance != 0 && (p.stance < 0.1 || p.stance > 0.9))
            r.fail(w + ": \"stance\" must lie between 0.1 and 0.9 m");
        p.raisedArm = r.number(o, "raisedArm", p.raisedArm, w);
        if (p.raisedArm < 0 || p.raisedArm > 180)
            r.fail(w + ": \"raisedArm\" must lie between 0 and 180 degrees");
        r.colour(o, "skin", p.skin, w);
        r.colour(o, "hair", p.hair, w);
        r.colour(o, "shirt", p.shirt, w);
        r.colour(o, "trousers", p.trousers, w);
        r.colour(o, "shoes", p.shoes, w);
        // Runs after the given colours and the id are read: it fills only absent keys, and the id
        // feeds its generator. When it is switched off, absent colours keep the struct defaults.
        if (s.variedClothing)
            dressPerson(p, o, s.seed);
        p.enter = r.number(o, "enter", p.enter, w);
        if (!o.contains("start"))
            r.fail(w + ": \"start\" is required");
        r.pointKey(o, "start", p.start, w);
        p.start.z = 0;
        p.heading = r.number(o, "heading", p.heading, w);
        const QJsonArray actions = o.value("actions").toArray();
        for (int k = 0; k < actions.size(); ++k) {
            Action a;
            readAction(r, actions[k].toObject(), a, w + ".actions[" + QString::number(k) + "]");
            p.actions.push_back(a);
        }
        for (const Person& other : s.people)
            if (other.id == p.id)
                r.fail(w + ": the id " + QString::number(p.id) + " is used twice");
        s.people.push_back(p);
    }
    // Primitive::owner keeps the person index + 1 in 8 bits, so this limit must not rise above
    // 255.
    if (s.people.size() > 250)
        r.fail("scene: at most 250 people");

    // Furniture named by actions must exist and be of the right kind; once
    // gone, a person only comes back by entering again.
    for (const Person& p : s.people) {
        // Everyone starts as present, so "enter" cannot be the first action; the first arrival is
        // set by the person's own "enter" time.
        bool away = false;
        for (const Action& a : p.actions) {
            // A fault in two cases: away and the action is not "enter", or present and it is.
            // After "leave", a "walk" compares true with false and fails, while "enter" compares
            // true with true, passes, and the next assignment marks the person as present again.
            if (away != (a.kind == Action::Enter))
                r.fail("person " + QString::number(p.id)
                       + (away ? ": after \"leave\" only \"enter\" brings the person back"
                               : ": \"enter\" comes after \"leave\""));
            away = a.kind == Action::Leave;
            if (a.kind == Action::Sit) {
                // The lookup stops at the first match, so a box listed earlier under the same name
                // hides the chair and the action is refused.
                const Furniture* f = s.findFurniture(a.target);
                if (!f || f->type != "chair")
                    r.fail("person " + QString::number(p.id) + ": no chair named \"" + a.target + "\"");
            }
            // An empty target means lying on the floor, so there is no bed to look for.
            if (a.kind == Action::Lie && !a.target.isEmpty()) {
                const Furniture* f = s.findFurniture(a.target);
                if (!f || f->type != "bed")
                    r.fail("person " + QString::number(p.id) + ": no bed named \"" + a.target + "\"");
            }
        }
    }

    // The single point where recorded faults take effect; a new check only has to call fail
    // somewhere above.
    if (!r.error.isEmpty()) {
        if (error)
            *error = r.error;
        return false;
    }
    // Assigned only now, so a caller keeps its previous scene whenever false is returned.
    scene = s;
    return true;
}
