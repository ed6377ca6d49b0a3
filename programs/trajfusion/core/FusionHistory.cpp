#include "FusionHistory.h"

void FusionHistory::file(int camera, unsigned int ownFrame, const SpTPOList& actors,
                         const CSynchronizer& ownStamp, unsigned int referenceFrame,
                         const CSynchronizer& referenceStamp)
{
    actorsByFrame[camera][ownFrame] = actors;
    syncByReferenceFrame[camera][static_cast<int>(referenceFrame)] = ownStamp;
    syncByOwnFrame[camera][static_cast<int>(ownFrame)] = referenceStamp;
}
