#include "CDetectDepthObjs.h"

// The per-object appearance analysis that the correspondence runs on every
// object of a frame. Until it is bound, objects keep the appearance the
// earlier stages gave them.
Correspondence::AppearanceUpdate CDetectDepthObjs::appearanceUpdate(const TOMatrix<int>& /*depth*/,
                                                                    const CIntImg& /*colour*/) const
{
    return [](bool, DepthObj&) {};
}
