#pragma once

#include "ContextElement.h"

#include <QString>

#include <list>
#include <string>

// The values of a scene-context file that would blind the watch of the room
// although the readers take them: a number that is not finite, or text
// where a number belongs (which the readers give as 1e300), reaches the
// ground-plane fit (no point would lie on the floor again), the camera's
// projections and every distance the scenarios take; a zone polygon of
// fewer than three vertices encloses no floor. The programs check the file
// with these when they read it and refuse to start on a refusal, which
// names the element or matrix and the value.
namespace vyrContextCheck
{

// The first element that cannot be used, as "zone \"bed\": vertex 2 has
// y = nan", "object \"table\": height = inf", "zone \"bed\": vertex 1 has
// x = not a number" or "zone \"rug\": 2 vertices,
// a zone needs at least 3 to enclose any floor" (an element without a name
// is named by its place, "zone number 3"); empty when every one can.
std::string elementRefusal(const std::list<ContextElement>& elements);

// The first entry that is not finite of the calibration matrices the file
// carries ("intrinsicMatrix", "extrinsicMatrix", "distortion"), as
// "extrinsicMatrix (1, 3) = inf"; empty when every entry is finite, and
// when the file cannot be read (its readers report that themselves).
std::string calibrationRefusal(const QString& fileName);

} // namespace vyrContextCheck
