#pragma once

#include <list>

class vyrDataPhysicalObject;

// The physical objects of one frame, held by value, as the process families
// hand them around.
typedef std::list<vyrDataPhysicalObject> PhysicalObjs;
