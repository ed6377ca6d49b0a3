#pragma once

// Logging shorthands over the toolkit logger. An entry of level L is built
// only when the logger's level is at most L.

#include "mroLogEngine.h"
#include "mroLogger.h"

namespace vyrLogDetail {
// Turns the whole entry into one void expression, so that the shorthand can
// stand as the body of an unbraced if/else without taking its else.
struct Swallow
{
    template <typename Stream>
    void operator&(Stream&&) const
    {
    }
};
} // namespace vyrLogDetail

#define VYR_LOG(lvl)                                                                               \
    (mroLogger::instance()->level() > (lvl))                                                       \
        ? (void)0                                                                                  \
        : vyrLogDetail::Swallow() & mroLogEngine((lvl), false).stream()

// The notice written by an operation that only has its default body: the
// running function's signature and the class name of the actual object.
#define VYR_DEFAULT_NOTICE()                                                                       \
    VYR_LOG(1) << "Using default implementation of" << Q_FUNC_INFO << "for"                        \
               << metaObject()->className()

#define VYR_SLICING_WARNING() VYR_LOG(17) << "Other is not of same type than this, slicing is occuring."
