/*
 * Turns glibc's fast bins off for the whole process by setting their size limit to 0.
 */
#include "monitoring/HeapLayout.h"

#include <malloc.h>

void keepSmallBlocksTogether()
{
    mallopt(M_MXFAST, 0);
}
