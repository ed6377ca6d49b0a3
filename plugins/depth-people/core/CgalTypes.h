#pragma once

// Geometry-kernel types of the head-shoulder analysis: exact predicates with
// inexact (double) constructions. This header pulls in the kernel's
// templates and needs the kernel's compiler flags, so only sources that
// compute with these types include it (they are built inside
// depthPeopleCore or link the kernel themselves); headers include
// CgalForward.h. Records keep plain numbers (skeleton::BodyPlane).

#include "CgalForward.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <type_traits>

static_assert(std::is_same<CGAL::Exact_predicates_inexact_constructions_kernel, CgalKernel>::value &&
                  std::is_same<CgalKernel::Point_2, Point_2>::value &&
                  std::is_same<CgalKernel::Vector_2, Vector_2>::value &&
                  std::is_same<CgalKernel::Line_2, Line_2>::value &&
                  std::is_same<CgalKernel::Point_3, Point_3>::value &&
                  std::is_same<CgalKernel::Vector_3, Vector_3>::value &&
                  std::is_same<CgalKernel::Line_3, Line_3>::value &&
                  std::is_same<CgalKernel::Plane_3, Plane_3>::value,
              "the declared kernel types are the kernel's own");
