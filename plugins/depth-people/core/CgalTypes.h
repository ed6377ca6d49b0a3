#pragma once

// Geometry-kernel types of the head-shoulder analysis: exact predicates with
// inexact (double) constructions. This header pulls in the kernel's
// templates, so only sources and the few headers whose signatures need these
// types include it; records keep plain numbers (skeleton::BodyPlane).

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

typedef CGAL::Exact_predicates_inexact_constructions_kernel CgalKernel;
typedef CgalKernel::Point_2 Point_2;
typedef CgalKernel::Vector_2 Vector_2;
typedef CgalKernel::Line_2 Line_2;
typedef CgalKernel::Point_3 Point_3;
typedef CgalKernel::Vector_3 Vector_3;
typedef CgalKernel::Line_3 Line_3;
typedef CgalKernel::Plane_3 Plane_3;
