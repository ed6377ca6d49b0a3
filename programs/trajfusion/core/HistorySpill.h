#pragma once

#include "TrajFusionTypes.h"

#include <QDataStream>
#include <QTemporaryFile>

#include <cstddef>

struct FusionHistory;

// Frames of a fusion history that left the memory: the master files a frame
// per camera and cycle for as long as the program runs, and the key-press
// matching reads every frame filed since the start, so the frames filed long
// ago are written to a temporary file (in the system's temporary folder,
// removed with the spill) and read back when the whole history is asked for.
// Of each actor what the history keeps is written: identity, type, camera,
// position, image box, reliability, stamp and the id of its first linked
// object.
class HistorySpill
{
public:
    HistorySpill();

    // False when the file could not be made or a write failed: the caller
    // then keeps its frames in memory.
    bool ok() const;

    // One frame of a camera: its actors under its own frame number, and,
    // when `hasReference`, the reference camera's stamp filed under it.
    bool writeFrame(int camera, unsigned int ownFrame, const SpTPOList& actors, bool hasReference,
                    const CSynchronizer& referenceStamp);
    // The camera's stamp filed under a reference frame number.
    bool writeReferenceStamp(int camera, int referenceFrame, const CSynchronizer& ownStamp);

    // Files every record written into `history`, in the order written, so
    // that a later record of the same frame replaces an earlier one. False
    // when the file could not be read back whole.
    bool readInto(FusionHistory& history);

    // Frames written for a camera (0 or 1).
    std::size_t framesWritten(int camera) const;

private:
    QTemporaryFile file;
    QDataStream out;
    bool good = false;
    std::size_t frames[2] = {0, 0};
};
