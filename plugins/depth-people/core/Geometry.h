#pragma once

// Plane and space geometry shared by the stages of the depth detection:
// the camera-space point Pos3D with its text form, image lines, segment
// rasterisation, angles, distances, a circle centre and rotations.

#include "LabelReader.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <list>
#include <ostream>
#include <vector>

namespace Geometry {

// Point in camera space, millimetres: x column direction, y down, z depth.
struct Pos3D
{
    float x = 0;
    float y = 0;
    float z = 0;
    Pos3D() = default;
    Pos3D(float px, float py, float pz) : x(px), y(py), z(pz) {}
    bool operator==(const Pos3D& o) const { return x == o.x && y == o.y && z == o.z; }

    // "\nx: " x " y: " y " depth: " z
    void save(std::ostream& out) const;
    bool load(LabelReader& in);
};

// Image line a x + b y + c = 0 (x column, y row).
struct Line
{
    float a = 0;
    float b = 0;
    float c = 0;
};

struct CoOrdinate2D
{
    int x = 0;
    int y = 0;
    CoOrdinate2D() = default;
    CoOrdinate2D(int px, int py) : x(px), y(py) {}
    bool operator==(const CoOrdinate2D& o) const { return x == o.x && y == o.y; }
};

// Intersection of two image lines, coordinates truncated; ok is false for
// parallel lines.
void intersect(const Line& l1, const Line& l2, bool& ok, CoOrdinate2D& p);
// Appends the pixels of the segment: a, then from b's side toward a, then b.
void getPoints(CoOrdinate2D a, CoOrdinate2D b, std::list<CoOrdinate2D>& out);
// Direction from (x1, y1) to (x2, y2) in degrees (0 right, 90 up).
float computeAngle(int x1, int y1, int x2, int y2);
// The point at `length` pixels from (x, y) in the direction `angle` (degrees).
void computeCoordonate(float angle, int x, int y, float length, int& outX, int& outY);
// Centre of the circle through three image points; false (centre unchanged)
// when a and b, or b and c, share a row, or the bisectors are parallel.
bool computeCircleCenter3Points(Pos a, Pos b, Pos c, Pos& centre);
// Leaves `centre` unchanged.
void computeCircleCenter(const std::list<Pos>& points, Pos& centre);
// Distance from p to the line through a and b (to a when a = b).
int lineDistance(Pos a, Pos b, Pos p);
void crossProduct(Pos3D a, Pos3D b, Pos3D& out);
// Euclidean distance between two points (in single precision).
float distance(const Pos3D& a, const Pos3D& b);
// Distance from q to the line through p1 and p2 (to p1 when they coincide).
int lineDistance3d(Pos3D p1, Pos3D p2, Pos3D q);
// Distance from r to the line through p and q (to p when they coincide).
float compute3dDistance(const Pos3D& p, const Pos3D& q, const Pos3D& r, float& out);
// True when q lies on the left of (or on) the line through p1 and p2; dist is
// the signed distance. Prints its working on standard output.
bool isOnLeft(Pos p1, Pos p2, Pos q, float& dist);
// p := m p, m a 3 x 3 matrix with element (column i, row j).
void rotate(const TOMatrix<float>& m, Pos3D& p);
void translate(const std::vector<float>& t, Pos3D& p);
void move(const std::vector<float>& t, const TOMatrix<float>& m, Pos3D& p);
// Rotation whose second row is the normalised direction.
void constructRotation(const Pos3D& direction, TOMatrix<float>& m);
// Height of the camera-space point (x, y, z) above the plane {a, b, c, d}
// (a x + b y + c z + d = 0, millimetres), positive on the camera's side (the
// camera, at the origin, is above the floor); 0 for a plane without four
// coefficients or without a normal.
double heightAbovePlane(const std::vector<double>& plane, double x, double y, double z);

} // namespace Geometry
