/*
 * Turns the segmentation, the blobs and the colour image of a frame into learning codes, with
 * getUpdateMatrix as the entry point, meant to run once per frame because it counts down the
 * pause. In the person-verifying mode, evidence gathered over frames becomes scores of tracked
 * rectangles, the scores become hold counters per cell, and the counters become codes. The tracked
 * lists, the hold counters and the previous image therefore carry over between calls, while the
 * quick-update matrix is rebuilt on each one.
 */
#pragma once

// Builds the update matrix of the colour background models each frame: one
// code per pixel (0 learn, 1 keep, 2 integrate, 3 quick update, 4 restart).
// A sudden change of lighting (most of a sample grid non-background)
// restarts every model and pauses the rest of the work; outside a pause the
// mode decides which areas are kept from learning:
//   "all"             every model learns;
//   "backgroundOnly"  the blobs' rectangles do not learn, and foreground
//                     contours next to background are remembered;
//   "notVerifyPeople" the rectangles of person blobs do not learn;
//   "verifyPeople"    tracked persons with visual or motion evidence and
//                     objects come to rest are held from learning, and
//                     foreground outside every blob learns quickly.
//
// B is the blob record: fields rect, type (0 person, 2 vehicle), refWidth and
// refHeight.

#include "Blob.h"
#include "TUpdateHelpers.h"
#include "TrackedBlobPos.h"
#include "bvMorphology.h"

#include <algorithm>
#include <iostream>
#include <list>
#include <string>

template <class B = Blob>
class TUpdate
{
public:
    // Starts each frame at 3 in every cell; getBlobList clears it under the blobs before
    // addQuickUpdate merges it into the codes.
    TOMatrix<int> quickMatrix;
    // Signed counter per cell, kept between frames: positive holds the cell from learning, -1 asks
    // for one quick update, -2 for integration.
    TOMatrix<int> holdMatrix;
    TOMatrix<int> motionMatrix;
    // Starting at 1 makes the first call return early with every cell learning.
    int pauseFrames = 1;
    std::list<TrackedBlobPos> persons;
    // Vehicle blobs seen at nearly the same place, waiting to be absorbed into the background.
    std::list<TrackedBlobPos> stationaryCandidates;
    CIntImg prevImg;
    TOMatrix<int> contourMatrix;
    int pauseLength = 100;
    int lightChangeThreshold = 50;
    std::string mode = "backgroundOnly";

    // Fills `upd` (sized to the image); 1 when decided without a mode
    // handler ("all" or during a pause), -1 otherwise.
    int getUpdateMatrix(TOMatrix<int>& seg, std::list<B>& blobs, TOMatrix<int>& upd, CIntImg& img)
    {
        const int w = img.width, h = img.height;
        // A matrix of another size marks a new start: the previous image and the hold counters are
        // set up afresh, while contours of the right size survive.
        if (upd.sameSize(w, h)) {
            std::fill(upd.data.begin(), upd.data.end(), 0);
            quickMatrix.init(w, h, 3);
        } else {
            prevImg.copy(img);
            upd.init(w, h, 0);
            motionMatrix.init(w, h, 2);
            quickMatrix.init(w, h, 3);
            holdMatrix.init(w, h, 0);
            if (!contourMatrix.sameSize(w, h))
                contourMatrix.init(w, h, 2);
        }
        if (pauseFrames >= 1) {
            --pauseFrames;
            // With pauseLength 100, the counter runs 99 to 50 over the next 50 frames, which
            // restart the models, then 49 to 0 over another 50, in which all cells learn.
            if (pauseFrames >= pauseLength / 2)
                std::fill(upd.data.begin(), upd.data.end(), int(bgUpdate::UPD_RESET));
            return 1;
        }
        if (bgUpdate::isLightCondChange(seg, lightChangeThreshold)) {
            pauseFrames = pauseLength;
            std::fill(upd.data.begin(), upd.data.end(), int(bgUpdate::UPD_RESET));
        }
        if (mode == "all")
            return 1;
        if (mode == "backgroundOnly")
            updateBackground(blobs, upd, seg, img);
        else if (mode == "notVerifyPeople") {
            for (const B& b : blobs)
                if (b.type == 0)
                    bgUpdate::setRectMask(b.rect, upd, bgUpdate::UPD_KEEP);
        } else if (mode == "verifyPeople")
            updateWithPersonVerification(seg, blobs, img, upd);
        return -1;
    }

    void updateBackground(std::list<B>& blobs, TOMatrix<int>& upd, TOMatrix<int>& seg, CIntImg& img)
    {
        if (blobs.empty())
            return;
        const int w = std::min(img.width, seg.width), h = std::min(img.height, seg.height);
        // The margin keeps the 3 x 3 neighbourhood inside the image.
        for (int y = 2; y <= h - 2; ++y)
            for (int x = 2; x <= w - 2; ++x) {
                if (seg.get(x, y) != 1 || !contourMatrix.contains(x, y))
                    continue;
                bool nextToBackground = false;
                // Only code 2 counts as background here, so a foreground cell bordered by shadow
                // alone is no contour.
                for (int dy = -1; dy <= 1 && !nextToBackground; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && seg.contains(x + dx, y + dy) && seg.get(x + dx, y + dy) == 2) {
                            nextToBackground = true;
                            break;
                        }
                if (nextToBackground)
                    contourMatrix.set(x, y, 1);
            }
        for (const B& b : blobs)
            bgUpdate::setRectMask(b.rect, upd, bgUpdate::UPD_KEEP);
    }

    void updateWithPersonVerification(TOMatrix<int>& seg, std::list<B>& blobs, CIntImg& img, TOMatrix<int>& upd)
    {
        // The difference has to be taken before prevImg is overwritten, or no motion would ever
        // show.
        frameDifference(prevImg, img, 10, motionMatrix);
        prevImg.copy(img);
        for (TrackedBlobPos& p : stationaryCandidates)
            p.seen = false;
        // findFitting skips persons already seen, so clearing the flags lets each one be matched
        // once per frame.
        for (TrackedBlobPos& p : persons)
            p.seen = false;
        std::list<B> personBlobs, vehicleBlobs, unknownBlobs;
        getBlobList(blobs, personBlobs, vehicleBlobs, unknownBlobs);
        bgUpdate::removePersonInsideOthers(persons);
        for (auto it = persons.begin(); it != persons.end();) {
            int e = 0;
            // The count drops only when visual evidence is missing. A new person, at count 1, goes
            // at its first miss; one at 10 takes ten misses without a match in between.
            if (!bgUpdate::checkPersonVisualEvidence(asBlob(*it), img, seg, contourMatrix, e) && --it->count <= 0)
                it = persons.erase(it);
            else
                ++it;
        }
        // Person blobs choose among the tracked persons first; unknown blobs can then only claim
        // those left unseen.
        verifyPerson(personBlobs, seg, img);
        verifyCarPos(vehicleBlobs, seg, img);
        verifyUnknownAsPerson(unknownBlobs, seg, img);
        for (auto it = persons.begin(); it != persons.end();) {
            // Scores fade whether or not the person was matched. From the cap of 500 an unmatched
            // person lasts 166 frames and is erased in the 167th, provided its count holds out.
            it->score -= 3;
            if (it->score <= 0)
                it = persons.erase(it);
            else
                ++it;
        }
        for (const TrackedBlobPos& c : stationaryCandidates)
            bgUpdate::setRectScore(c.rect, holdMatrix, 1);
        // The hold weight grows with the score and stops at 10: a score of 20 gives 1, 100 gives
        // 4, and 250 or more gives 10.
        for (const TrackedBlobPos& p : persons)
            bgUpdate::setRectScore(p.rect, holdMatrix, 2 * p.score > 500 ? 10 : std::max(p.score / 25, 1));
        const std::size_t n = std::min(holdMatrix.data.size(), upd.data.size());
        // Each frame uses up one step of a positive counter: 4 with nothing added keeps the cell
        // for four frames and lets it learn in the fifth. Counters at -2 stay there, so
        // integration goes on until the counter is raised.
        for (std::size_t k = 0; k < n; ++k) {
            int& hold = holdMatrix.data[k];
            int code = bgUpdate::UPD_LEARN;
            if (hold <= -2) {
                hold = -2;
                code = bgUpdate::UPD_INTEGRATE;
            } else if (hold == -1) {
                hold = 0;
                code = bgUpdate::UPD_QUICK;
            } else if (hold >= 1) {
                hold = hold > 500 ? 499 : hold - 1;
                code = bgUpdate::UPD_KEEP;
            }
            upd.data[k] = code;
        }
        // Has to follow the loop, which overwrites every code it reaches.
        bgUpdate::addQuickUpdate(upd, quickMatrix, seg);
    }

    void verifyPerson(std::list<B>& personBlobs, TOMatrix<int>& seg, CIntImg& img)
    {
        std::list<TrackedBlobPos> fresh;
        for (const B& b : personBlobs) {
            int m = 0, e = 0;
            bgUpdate::computeMotionScore(b.rect, motionMatrix, m);
            const bool evidence = bgUpdate::checkPersonVisualEvidence(asBlob(b), img, seg, contourMatrix, e);
            // A blob needs visual evidence or motion, and a positive sum of both scores, to
            // support a person.
            if (!evidence && m == 0)
                continue;
            const int s = m + e;
            if (s <= 0)
                continue;
            auto it = findFitting(b.rect);
            if (it != persons.end()) {
                it->score = std::min(it->score + s, 500);
                it->seen = true;
                // The rectangle follows the blob, but the reference size stays that of the first
                // sighting.
                it->rect = b.rect;
                it->count = std::min(it->count + 1, 10);
            } else {
                TrackedBlobPos p;
                p.count = 1;
                p.rect = b.rect;
                p.refWidth = b.refWidth;
                p.refHeight = b.refHeight;
                p.score = s;
                p.seen = true;
                fresh.push_back(p);
            }
        }
        // New persons go to the front, where findFitting starts its search.
        persons.splice(persons.begin(), fresh);
    }

    // Lets blobs of other types keep a tracked person alive without ever creating one.
    void verifyUnknownAsPerson(std::list<B>& unknownBlobs, TOMatrix<int>& seg, CIntImg& img)
    {
        for (const B& b : unknownBlobs) {
            auto it = findFitting(b.rect);
            if (it == persons.end())
                continue;
            int s = 0;
            // The blob's own rectangle is tried first, then the person's last position; s is
            // written only by the call that succeeds.
            if (!evidenceScore(asBlob(b), seg, img, s) && !evidenceScore(asBlob(*it), seg, img, s))
                continue;
            it->score = std::min(it->score + s, 500);
            it->seen = true;
            it->rect = b.rect;
        }
    }

    void verifyCarPos(std::list<B>& vehicleBlobs, TOMatrix<int>& /*seg*/, CIntImg& /*img*/)
    {
        std::list<Blob> vehicles;
        for (const B& b : vehicleBlobs)
            vehicles.push_back(asBlob(b));
        for (auto it = stationaryCandidates.begin(); it != stationaryCandidates.end();) {
            std::list<Blob>::iterator found;
            if (bgUpdate::foundSimilarPos(it->rect, vehicles, found)) {
                // Removing the matched vehicle keeps it from serving a second candidate or being
                // added as a new one below.
                vehicles.erase(found);
                // Counting starts at 1, so the fifth match makes 6 and drops the candidate, which
                // then adds no further hold to its cells.
                if (++it->count > 5) {
                    std::cout << std::endl << "Stationary object! Absorbed" << std::endl;
                    it = stationaryCandidates.erase(it);
                    continue;
                }
            } else if (--it->count < 0) {
                it = stationaryCandidates.erase(it);
                continue;
            }
            ++it;
        }
        for (const Blob& b : vehicles) {
            TrackedBlobPos c;
            c.count = 1;
            c.rect = b.rect;
            c.refWidth = b.refWidth;
            c.refHeight = b.refHeight;
            stationaryCandidates.push_back(c);
        }
    }

    void getBlobList(const std::list<B>& blobs, std::list<B>& personBlobs, std::list<B>& vehicleBlobs,
                     std::list<B>& unknownBlobs)
    {
        for (const B& b : blobs) {
            bgUpdate::clearQuickUpdate(b.rect, quickMatrix);
            (b.type == 0 ? personBlobs : b.type == 2 ? vehicleBlobs : unknownBlobs).push_back(b);
        }
    }

private:
    // The bgUpdate helpers work on plain Blob records, so both B and tracked persons are converted
    // to that form.
    static Blob asBlob(const B& b)
    {
        Blob r;
        r.rect = b.rect;
        r.type = b.type;
        r.refWidth = b.refWidth;
        r.refHeight = b.refHeight;
        return r;
    }
    static Blob asBlob(const TrackedBlobPos& p)
    {
        Blob r;
        r.rect = p.rect;
        r.type = 0;
        r.refWidth = p.refWidth;
        r.refHeight = p.refHeight;
        return r;
    }

    // The first tracked person not yet seen whose edges lie within a third of
    // the rectangle's width and an eighth of its height.
    std::list<TrackedBlobPos>::iterator findFitting(const Rect& r)
    {
        // A rectangle spanning 30 by 80 allows 10 cells of shift per edge in both directions.
        // Integer division makes the tolerance 0 for spans under 3 or 8, where edges must
        // coincide.
        const int dx = (r.xBottom - r.xTop) / 3, dy = (r.yBottom - r.yTop) / 8;
        return std::find_if(persons.begin(), persons.end(), [&](const TrackedBlobPos& p) {
            return !p.seen && std::abs(p.rect.xTop - r.xTop) <= dx && std::abs(p.rect.xBottom - r.xBottom) <= dx &&
                   std::abs(p.rect.yTop - r.yTop) <= dy && std::abs(p.rect.yBottom - r.yBottom) <= dy;
        });
    }

    // Motion plus evidence score of a blob when one of them shows and their
    // sum is positive.
    bool evidenceScore(const Blob& b, TOMatrix<int>& seg, CIntImg& img, int& s)
    {
        int m = 0, e = 0;
        bgUpdate::computeMotionScore(b.rect, motionMatrix, m);
        const bool evidence = bgUpdate::checkPersonVisualEvidence(b, img, seg, contourMatrix, e);
        if ((evidence || m != 0) && m + e > 0) {
            s = m + e;
            return true;
        }
        return false;
    }
};
