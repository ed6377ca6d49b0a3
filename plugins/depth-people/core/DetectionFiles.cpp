/*
 * Saves detection results as labelled text and reads objects and settings back through
 * LabelReader. Small savers each append one item to a stream, and the functions taking a path open
 * the file, call them in a fixed order and check the stream at the end. The loaders walk the same
 * labels in the same order, so the layout is a contract between both halves. They read into local
 * variables and hand the result over after the last value has been read, which leaves the caller's
 * data unchanged on failure.
 */
#include "DetectionFiles.h"

#include "DepthImageFile.h"
#include "WorldCoordinates.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Shortest texts of the counted items, separators included.
const long long kMinBorderPointChars = 10; // "x: 0 y: 0 "
const long long kMinPixelChars = 15;       // "col: 0 line: 0 "
const long long kMinObjectChars = 200;

// Pads to at least five digits, so names sort by frame: 42 becomes 00042. Longer numbers keep all
// their digits.
std::string fiveDigits(int n)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%05d", n);
    return buffer;
}

bool finish(std::ofstream& out, const std::string& path, std::string& error)
{
    // Text may still sit in the buffer, and a full disk shows up only when it is written out. The
    // stream also remembers earlier failures, so this one test covers the whole file.
    out.flush();
    if (!out) {
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

bool open(std::ofstream& out, const std::string& path, std::string& error)
{
    // An existing file is emptied here, before the new content is known to be writable.
    out.open(path, std::ios::trunc);
    if (!out.is_open()) {
        error = path + ": cannot create the file";
        return false;
    }
    return true;
}

std::string inDir(const std::string& dir, const std::string& name)
{
    return dir.empty() ? name : dir + "/" + name;
}

} // namespace

// The label takes a line of its own, and loadPos3D skips it as one word. The scale applies to the
// three values alike: 0.001 writes 1500 as 1.5.
void savePos3D(const char* label, const Geometry::Pos3D& p, float scale, std::ostream& out)
{
    out << '\n' << label << '\n' << "\n x: " << p.x * scale << " y: " << p.y * scale << " depth: " << p.z * scale;
}

void savePos(const char* label, const Pos& p, std::ostream& out)
{
    out << '\n' << label << "\n col: " << p.x << " line: " << p.y;
}

// Stores the 3-D position and radius only. The score is written by saveObject under head_score,
// and the image position is not stored.
void saveHeadCenter(const HeadCenter& h, std::ostream& out)
{
    out << "\n headCenter:";
    savePos3D("Pos3D: ", h.pos3D, 1, out);
    out << "\nradius: " << h.radius;
}

void saveMotion(const Motion& m, std::ostream& out)
{
    out << "\nMotion:";
    savePos3D("speed: ", m.speed, 1, out);
    savePos3D("acceleration: ", m.acceleration, 1, out);
}

// The depth of a pixel is not written, so loadPixels can restore just its column and line.
void savePixels(const DepthPixList& pixels, std::ostream& out)
{
    out << "\n Number_pixels: " << pixels.size();
    for (const DepthPix& p : pixels)
        out << "\n col: " << p.x << " line: " << p.y;
}

void saveHeadSpeed(const Geometry::Pos3D& speed, std::ostream& out)
{
    out << "\nHead speed:";
    savePos3D("HeadSpeed:", speed, 1, out);
}

// loadDepthObj reads these items in exactly this order, so a field added, dropped or moved here
// has to change there as well. The 3-D centroid is not written, because the loader computes it
// again.
void saveObject(const DepthObj& o, std::ostream& out)
{
    out << "\nobjId: " << o.objId << "\ncurObjId: " << o.curObjId << "\ntotalDepth: " << o.totalDepth
        << "\ncount: " << o.count << "\nmeanX: " << o.meanX << "\nmeanY: " << o.meanY
        << "\nhead_score: " << o.headCenter.score << "\n bbox: ";
    saveRect(o.bbox, out);
    out << "\n worldBbox: ";
    saveRect(o.worldBbox, out);
    saveHeadCenter(o.headCenter, out);
    saveMotion(o.motion, out);
    out << "\n isPerson: " << (o.isPerson ? 1 : 0);
    saveBorder(o.border, out);
    savePixels(o.pixels, out);
    savePos3D("HeadSpeed:", o.headMotion.speed, 1, out);
}

void saveHeadScore(const std::list<DepthObj>& objects, std::ostream& out)
{
    for (const DepthObj& o : objects)
        out << "\n curObjId: " << o.curObjId << "\n head_score: " << o.headCenter.score;
}

bool saveObjects(const std::list<DepthObj>& objects, const std::string& path, std::uint64_t timestamp,
                 std::string& error)
{
    std::ofstream out;
    if (!open(out, path, error))
        return false;
    out << "\n timestamp: " << timestamp << "\nNumber_of_objects: " << objects.size();
    for (const DepthObj& o : objects)
        saveObject(o, out);
    return finish(out, path, error);
}

void saveFallingDescription(const char* label, const FallingDescription& f, std::ostream& out)
{
    out << '\n' << label << "\n startingAngle: " << f.startingAngle
        << "\n startingHeadFootDist: " << f.startingHeadFootDist;
    // The image point is written in pixels as it stands, while the 3-D points after it are scaled
    // by 0.001.
    savePos("startingFarthestPoint:", f.startingFarthestPoint, out);
    savePos3D("startingFarthestPoint3D:", f.startingFarthestPoint3D, 0.001f, out);
    savePos3D("startingHeadPos:", f.startingHeadPos, 0.001f, out);
}

// Positions are scaled by 0.001; speeds and accelerations are written unscaled.
void saveObjMotion(const ObjMotion& m, std::ostream& out)
{
    out << "\nobjId: " << m.objId;
    savePos3D("headPos3D: ", m.headPos3D, 0.001f, out);
    savePos3D("head_speed: ", m.head_speed, 1, out);
    savePos3D("head_acceleration: ", m.head_acceleration, 1, out);
    savePos3D("centroidPos3D: ", m.centroidPos3D, 0.001f, out);
    savePos3D("centroid_speed: ", m.centroid_speed, 1, out);
    savePos3D("centroid_acceleration: ", m.centroid_acceleration, 1, out);
    // boolalpha stays set on the stream, so isPotentialFalling further down is also written as
    // true or false.
    out << std::boolalpha << "\nisFalling: " << m.isFalling << "\nisColliding: " << m.isColliding
        << "\n worldBbox:";
    saveRect(m.worldBbox, out);
    out << "\n yTopSpeed: " << m.yTopSpeed << "\n yTopAcceleration: " << m.yTopAcceleration
        << "\nisPotentialFalling: " << m.isPotentialFalling;
    saveFallingDescription("curFallingDescription:", m.curFallingDescription, out);
    saveFallingDescription("fallingDescription:", m.fallingDescription, out);
    out << "\n headFootDist: " << m.headFootDist << "\n centroidHeadAngle: " << m.centroidHeadAngle;
}

bool saveObjBorder(const std::vector<Pos>& border, int frameCount, int xHead, int yHead, std::string& error,
                   const std::string& dir)
{
    // Frame 42 gives 00042border.txt.
    const std::string path = inDir(dir, fiveDigits(frameCount) + "border.txt");
    std::ofstream out;
    if (!open(out, path, error))
        return false;
    out << "\n xHead: " << xHead << " yHead: " << yHead;
    saveBorder(border, out);
    return finish(out, path, error);
}

bool saveMotion2File(const std::list<FrameMotion>& frames, const std::string& path, std::string& error,
                     const std::string& borderDir)
{
    std::ofstream out;
    if (!open(out, path, error))
        return false;
    out << "Number_of_frames: " << frames.size();
    for (const FrameMotion& f : frames) {
        out << "\nFrame_count:  " << f.frameCount << "\ntimestamp: " << f.timestamp
            << "\nNumber_of_objects: " << f.objs.size();
        for (const ObjMotion& m : f.objs) {
            saveObjMotion(m, out);
            // Borders go to files of their own while the motion file is still open. If one fails,
            // the whole save ends here, error describes the border file, and the motion file is
            // left incomplete.
            if (!saveObjBorder(m.border, f.frameCount, m.xHead, m.yHead, error, borderDir))
                return false;
        }
    }
    return finish(out, path, error);
}

bool saveObjects(const DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& model, const cv::Mat& image,
                 const std::list<DepthObj>& objects, const TOMatrix<int>& depth, const TOMatrix<int>& labels,
                 int frame, std::uint64_t timestamp, const cv::Mat& colour, const std::string& prefix,
                 std::string& error)
{
    std::cout << "\n saveObjects: " << objects.size();
    // The prefix is joined on without a separator, so a directory has to end in one. Prefix out/
    // and frame 42 give out/00042, to which the file endings are added.
    const std::string stem = prefix + fiveDigits(frame);
    auto writeImage = [&](const std::string& path, const cv::Mat& m) {
        // An empty image is skipped and counts as success, so a missing colour picture does not
        // stop the other files.
        if (m.empty())
            return true;
        bool ok = false;
        // imwrite can fail by returning false or by throwing; both end up as a message in error
        // and a false result.
        try {
            ok = cv::imwrite(path, m);
        } catch (const cv::Exception& e) {
            error = path + ": " + e.what();
            return false;
        }
        if (!ok)
            error = path + ": cannot write the image";
        return ok;
    };
    if (!writeImage(stem + "color.png", colour) || !writeImage(stem + ".png", image))
        return false;
    // The files are written one after another and the first failure ends the chain, leaving those
    // already written in place.
    if (!saveObjects(objects, stem + ".txt", timestamp, error) ||
        !saveDepthImage(stem + ".dep", depth, timestamp, error) || !saveObjResults(stem + ".res", labels, error))
        return false;
    TOMatrix<int> background;
    getBgImg(model, background);
    return saveDepth(stem + ".bg", background, error);
}

// Takes the next word whatever it says; the label argument merely documents the call. A label
// skipped this way must therefore be a single word in the file.
bool verifyLabel(LabelReader& in, const char* /*label*/)
{
    std::string word;
    return in.word(word);
}

bool loadPos3D(const char* label, LabelReader& in, Geometry::Pos3D& p)
{
    Geometry::Pos3D q;
    // The && chain runs from left to right, which is the order of the text, and stops at the first
    // item that cannot be read.
    if (!(verifyLabel(in, label) && in.label("x:") && in.value(q.x) && in.label("y:") && in.value(q.y) &&
          in.label("depth:") && in.value(q.z)))
        return false;
    p = q;
    return true;
}

bool loadHeadCenter(LabelReader& in, HeadCenter& h)
{
    Geometry::Pos3D p;
    float radius = 0;
    if (!(verifyLabel(in, "headCenter:") && loadPos3D("Pos3D:", in, p) && in.label("radius:") && in.value(radius)))
        return false;
    // Assigned member by member because the score was read earlier, under head_score; replacing
    // the whole struct would lose it.
    h.pos3D = p;
    h.radius = radius;
    return true;
}

bool loadMotion(LabelReader& in, Motion& m)
{
    Motion r;
    if (!(verifyLabel(in, "Motion:") && loadPos3D("speed:", in, r.speed) &&
          loadPos3D("acceleration:", in, r.acceleration)))
        return false;
    m = r;
    return true;
}

bool loadBorder(LabelReader& in, std::vector<Pos>& border)
{
    int n = 0;
    if (!(in.label("Border_length:") && in.count(n, "border points", kMinBorderPointChars)))
        return false;
    std::vector<Pos> read;
    read.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Pos p;
        if (!(in.label("x:") && in.value(p.x) && in.label("y:") && in.value(p.y)))
            return false;
        read.push_back(p);
    }
    // Appends to what border already holds, unlike loadPixels, which replaces its list. Callers
    // wanting just the stored points must clear it first.
    border.insert(border.end(), read.begin(), read.end());
    return true;
}

bool loadPixels(LabelReader& in, DepthPixList& pixels)
{
    int n = 0;
    if (!(in.label("Number_pixels:") && in.count(n, "pixels", kMinPixelChars)))
        return false;
    DepthPixList read;
    for (int i = 0; i < n; ++i) {
        DepthPix p;
        if (!(in.label("col:") && in.value(p.x) && in.label("line:") && in.value(p.y)))
            return false;
        read.push_back(p);
    }
    pixels.swap(read);
    std::cout << "\n loadPixels: ";
    if (!pixels.empty())
        std::cout << pixels.front().x << ' ' << pixels.front().y;
    return true;
}

bool loadDepthObj(std::uint64_t timestamp, const CalibrationParameter& cal, LabelReader& in, DepthObj& obj)
{
    // Starting from a copy lets fields the text does not hold keep the values obj came with, and
    // leaves obj unchanged if reading fails midway.
    DepthObj o = obj;
    // loadBorder appends, and loadDepthObjs passes the same object again for each entry, so
    // without this an object would also carry the borders of those before it.
    o.border.clear();
    std::string word;
    if (!(in.label("objId:") && in.value(o.objId) && in.label("curObjId:") && in.value(o.curObjId)))
        return false;
    std::cout << "\n loadDepthObj: curObjId: " << o.curObjId;
    // The two bare word reads step over the bbox: and worldBbox: headings in front of the
    // rectangles.
    if (!(in.label("totalDepth:") && in.value(o.totalDepth) && in.label("count:") && in.value(o.count) &&
          in.label("meanX:") && in.value(o.meanX) && in.label("meanY:") && in.value(o.meanY) &&
          in.label("head_score:") && in.value(o.headCenter.score) && in.word(word) && loadRect(in, o.bbox) &&
          in.word(word) && loadRect(in, o.worldBbox) && loadHeadCenter(in, o.headCenter) &&
          loadMotion(in, o.motion)))
        return false;
    int person = 0;
    if (!(in.label("isPerson:") && in.value(person) && loadBorder(in, o.border)))
        return false;
    // The saver writes 1 or 0; any number other than 1 counts as not a person.
    o.isPerson = person == 1;
    std::cout << "\n border length: " << o.border.size();
    if (!(loadPixels(in, o.pixels) && loadPos3D("HeadSpeed:", in, o.headMotion.speed)))
        return false;
    // Has to come after the count, depth sum and means are read, since the centroid is computed
    // from them and cal.
    update3dPosCentroid(cal, o);
    o.timestamp = timestamp;
    std::cout << "\n update3dPosCentroid: " << o.pos3D.z << ' ' << o.meanX << ' ' << cal.fx << ' ' << cal.cx;
    obj = o;
    return true;
}

// The single timestamp at the head of the file is given to each object read.
bool loadDepthObjs(const CalibrationParameter& cal, const std::string& path, std::list<DepthObj>& objects,
                   std::string& error)
{
    LabelReader in(path);
    unsigned long long timestamp = 0;
    int n = 0;
    if (!(in.label("timestamp:") && in.value(timestamp) && in.label("Number_of_objects:") &&
          in.count(n, "objects", kMinObjectChars))) {
        error = in.error();
        return false;
    }
    std::list<DepthObj> read;
    DepthObj obj;
    for (int i = 0; i < n; ++i) {
        if (!loadDepthObj(timestamp, cal, in, obj)) {
            error = in.error();
            return false;
        }
        read.push_back(obj);
    }
    // Moves the finished list to the end of objects without copying it. What objects held before
    // stays in front, and a failure above leaves it as it was.
    objects.splice(objects.end(), read);
    return true;
}

bool readCalibrationParams(const std::string& path, CalibrationParameter& cal, std::string& error)
{
    LabelReader in(path);
    CalibrationParameter c;
    // The four values must appear in the order fx, fy, cx, cy.
    if (!(in.label("fx:") && in.value(c.fx) && in.label("fy:") && in.value(c.fy) && in.label("cx:") &&
          in.value(c.cx) && in.label("cy:") && in.value(c.cy))) {
        error = in.error();
        return false;
    }
    cal = c;
    return true;
}

bool readPath(std::string& path, std::string& error, const std::string& dir)
{
    // With an empty dir, path.txt is looked up in the current directory.
    LabelReader in(inDir(dir, "path.txt"));
    std::string word;
    if (!(in.label("path:") && in.word(word))) {
        error = in.error();
        return false;
    }
    path = word;
    return true;
}
