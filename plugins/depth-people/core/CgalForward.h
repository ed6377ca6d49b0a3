#pragma once

// Names of the geometry kernel's types, declared without the kernel: headers
// whose signatures take these types by reference include this one, so the
// kernel's templates (and the compiler flags the kernel needs) stay inside
// the few sources that compute with them; those include CgalTypes.h.

namespace CGAL {
class Epick;
template <class R>
class Point_2;
template <class R>
class Vector_2;
template <class R>
class Line_2;
template <class R>
class Point_3;
template <class R>
class Vector_3;
template <class R>
class Line_3;
template <class R>
class Plane_3;
} // namespace CGAL

using CgalKernel = CGAL::Epick;
using Point_2 = CGAL::Point_2<CgalKernel>;
using Vector_2 = CGAL::Vector_2<CgalKernel>;
using Line_2 = CGAL::Line_2<CgalKernel>;
using Point_3 = CGAL::Point_3<CgalKernel>;
using Vector_3 = CGAL::Vector_3<CgalKernel>;
using Line_3 = CGAL::Line_3<CgalKernel>;
using Plane_3 = CGAL::Plane_3<CgalKernel>;
