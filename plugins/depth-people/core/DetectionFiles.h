#pragma once

// Text dumps of the people detection for offline inspection: detected
// objects, their motion, borders, pixels and head scores, the calibration and
// path files, and the frame dump. Nothing here runs unless a caller asks for
// it. Writers that open a file return false and describe the fault in
// `error` when the file cannot be written completely; readers refuse a
// damaged file with its name and the fault, and change nothing then.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "LabelReader.h"
#include "TDepthBgSub.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

// Motion summary of one object for the motion history file.
struct ObjMotion
{
    int objId = 0;
    Geometry::Pos3D headPos3D;
    Geometry::Pos3D centroidPos3D;
    Geometry::Pos3D head_speed;
    Geometry::Pos3D head_acceleration;
    Geometry::Pos3D centroid_speed;
    Geometry::Pos3D centroid_acceleration;
    float yTopSpeed = 0;
    float yTopAcceleration = 0;
    bool isFalling = false;
    bool isPotentialFalling = false;
    bool isColliding = false;
    std::vector<Pos> border;
    Rect worldBbox;
    FallingDescription curFallingDescription;
    FallingDescription fallingDescription;
    float headFootDist = 0;
    float centroidHeadAngle = 0;
    int xHead = 0;
    int yHead = 0;
};

// One frame of motion summaries.
struct FrameMotion
{
    int frameCount = 0;
    std::uint64_t timestamp = 0;
    std::list<ObjMotion> objs;
};

// ---- parts of the object dump
// A line break, the label, a line break, then "\n x: " .. " depth: ", each
// coordinate multiplied by `scale` (0.001 turns millimetres into metres).
void savePos3D(const char* label, const Geometry::Pos3D& p, float scale, std::ostream& out);
void savePos(const char* label, const Pos& p, std::ostream& out);
void saveHeadCenter(const HeadCenter& h, std::ostream& out);
void saveMotion(const Motion& m, std::ostream& out);
void savePixels(const DepthPixList& pixels, std::ostream& out);
// "\nHead speed:" and the speed as a 3-D point of scale 1.
void saveHeadSpeed(const Geometry::Pos3D& speed, std::ostream& out);
void saveObject(const DepthObj& obj, std::ostream& out);
void saveHeadScore(const std::list<DepthObj>& objects, std::ostream& out);
// The object list file: "\n timestamp: ", "\nNumber_of_objects: ", the dumps.
bool saveObjects(const std::list<DepthObj>& objects, const std::string& path, std::uint64_t timestamp,
                 std::string& error);

// ---- motion history
void saveFallingDescription(const char* label, const FallingDescription& f, std::ostream& out);
// Leaves the stream writing booleans as words.
void saveObjMotion(const ObjMotion& m, std::ostream& out);
// Writes <dir>/<frame in five digits>border.txt (the working directory when
// `dir` is empty).
bool saveObjBorder(const std::vector<Pos>& border, int frameCount, int xHead, int yHead, std::string& error,
                   const std::string& dir = std::string());
// The history file at `path`, with one border file per object beside the
// working directory (or `borderDir`).
bool saveMotion2File(const std::list<FrameMotion>& frames, const std::string& path, std::string& error,
                     const std::string& borderDir = std::string());

// ---- frame dump
// Writes <prefix><frame in five digits> followed by "color.png" (colour),
// ".png" (image), ".txt" (objects), ".dep" (depth with time stamp), ".res"
// (labels) and ".bg" (the model's background depth). Empty images are not
// written. Prints "\n saveObjects: " and the number of objects.
bool saveObjects(const DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& model, const cv::Mat& image,
                 const std::list<DepthObj>& objects, const TOMatrix<int>& depth, const TOMatrix<int>& labels,
                 int frame, std::uint64_t timestamp, const cv::Mat& colour, const std::string& prefix,
                 std::string& error);

// ---- readers
// Appends the objects of an object list file (nothing on failure).
bool loadDepthObjs(const CalibrationParameter& cal, const std::string& path, std::list<DepthObj>& objects,
                   std::string& error);
bool loadDepthObj(std::uint64_t timestamp, const CalibrationParameter& cal, LabelReader& in, DepthObj& obj);
// Appends to `border` (not cleared first).
bool loadBorder(LabelReader& in, std::vector<Pos>& border);
bool loadPixels(LabelReader& in, DepthPixList& pixels);
// The label word is read but not checked; values are taken as written.
bool loadPos3D(const char* label, LabelReader& in, Geometry::Pos3D& p);
bool loadHeadCenter(LabelReader& in, HeadCenter& h);
bool loadMotion(LabelReader& in, Motion& m);
// Reads and discards one word.
bool verifyLabel(LabelReader& in, const char* label);
// "fx:", "fy:", "cx:", "cy:" floats.
bool readCalibrationParams(const std::string& path, CalibrationParameter& cal, std::string& error);
// "path:" and one word from <dir>/path.txt (the working directory when empty).
bool readPath(std::string& path, std::string& error, const std::string& dir = std::string());
