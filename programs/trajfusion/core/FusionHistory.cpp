/*
 * Keeps the per-frame record of both cameras, bounded in memory when a spill is attached. Filing a
 * cycle updates three maps and then moves the oldest entries to disk; reading the whole history
 * merges the disk records with the maps. An entry is erased from memory only after its write
 * succeeded, so a failing disk costs memory, not frames.
 */
#include "FusionHistory.h"

#include "HistorySpill.h"

void FusionHistory::file(int camera, unsigned int ownFrame, const SpTPOList& actors,
                         const CSynchronizer& ownStamp, unsigned int referenceFrame,
                         const CSynchronizer& referenceStamp)
{
    // With own frame 40 and reference frame 42, the actors and the reference stamp go under 40 and
    // the camera's own stamp under 42. Filing a key again replaces its entry.
    actorsByFrame[camera][ownFrame] = actors;
    syncByReferenceFrame[camera][static_cast<int>(referenceFrame)] = ownStamp;
    syncByOwnFrame[camera][static_cast<int>(ownFrame)] = referenceStamp;
    if (spill)
        spillBeyondKept(camera);
}

void FusionHistory::spillBeyondKept(int camera)
{
    auto& frames = actorsByFrame[camera];
    auto& own = syncByOwnFrame[camera];
    // The maps are ordered by frame number, so begin() is the oldest frame. With keptFrames 100,
    // the 101st entry sends one frame out.
    while (frames.size() > keptFrames && spill->ok()) {
        const auto oldest = frames.begin();
        const auto reference = own.find(static_cast<int>(oldest->first));
        const bool hasReference = reference != own.end();
        if (!spill->writeFrame(camera, oldest->first, oldest->second, hasReference,
                               hasReference ? reference->second : CSynchronizer()))
            return;
        // The reference stamp travels in the frame's record, so it leaves memory together with the
        // frame.
        if (hasReference)
            own.erase(reference);
        frames.erase(oldest);
    }
    // These stamps are keyed by reference frame, not own frame, so they are counted and spilled on
    // their own.
    auto& byReference = syncByReferenceFrame[camera];
    while (byReference.size() > keptFrames && spill->ok()) {
        const auto oldest = byReference.begin();
        if (!spill->writeReferenceStamp(camera, oldest->first, oldest->second))
            return;
        byReference.erase(oldest);
    }
}

FusionHistory FusionHistory::whole(bool* complete) const
{
    FusionHistory all;
    all.calibrationVectors[0] = calibrationVectors[0];
    all.calibrationVectors[1] = calibrationVectors[1];
    // Assigning a cv::Mat shares its data: writing into the copy's matrix would change this
    // history's too.
    all.homography = homography;
    all.rootPath = rootPath;
    const bool read = !spill || spill->readInto(all);
    if (complete)
        *complete = read;
    // Runs after the read-back, so for a frame found in both places the entry in memory wins.
    for (int c = 0; c < 2; ++c) {
        for (const auto& entry : actorsByFrame[c])
            all.actorsByFrame[c][entry.first] = entry.second;
        for (const auto& entry : syncByReferenceFrame[c])
            all.syncByReferenceFrame[c][entry.first] = entry.second;
        for (const auto& entry : syncByOwnFrame[c])
            all.syncByOwnFrame[c][entry.first] = entry.second;
    }
    return all;
}

std::size_t FusionHistory::framesFiled(int camera) const
{
    if (camera < 0 || camera > 1)
        return 0;
    return actorsByFrame[camera].size() + (spill ? spill->framesWritten(camera) : 0);
}
