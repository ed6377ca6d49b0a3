#pragma once

// Logging shorthands over the toolkit logger. An entry of level L is built
// only when the logger's level is at most L.

#include "mroLogEngine.h"
#include "mroLogger.h"

#define VYR_LOG(lvl)                                                                               \
    if (mroLogger::instance()->level() > (lvl)) {                                                  \
    } else                                                                                         \
        mroLogEngine((lvl), false).stream()

// The notice written by an operation that only has its default body: the
// running function's signature and the class name of the actual object.
#define VYR_DEFAULT_NOTICE()                                                                       \
    VYR_LOG(1) << "Using default implementation of" << Q_FUNC_INFO << "for"                        \
               << metaObject()->className()

#define VYR_SLICING_WARNING() VYR_LOG(17) << "Other is not of same type than this, slicing is occuring."
