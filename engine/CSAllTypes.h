#ifndef CSALLTYPES_H
#define CSALLTYPES_H

// Every engine value class, and the comparisons and text form that work on a
// value of any class (the class is chosen by the type keyword).

#include "CSBasicType.h"
#include "CSBool.h"
#include "CSInt.h"
#include "CSDouble.h"
#include "CSString.h"
#include "CS2DDPoint.h"
#include "CS2DIPoint.h"
#include "CS3DDPoint.h"
#include "CS3DIPoint.h"
#include "CS3DDPoints.h"
#include "CSTimeStamp.h"
#include "CSInterval.h"
#include "CSAccessorAgent.h"

#include <string>

// Whether a and b are equal by their class's ==. Values of different type
// keywords, or of a keyword without comparison, are reported on the standard
// error stream and give false.
bool equal(CSSharedPtr<CSBasicType> a, CSSharedPtr<CSBasicType> b);

// The same with the classes' !=; mismatches also give false.
bool diff(CSSharedPtr<CSBasicType> a, CSSharedPtr<CSBasicType> b);

// The stream form of the value.
std::string toString(CSBasicType* value);

#endif
