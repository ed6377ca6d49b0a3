#pragma once

// Turns the colour frames of one camera into foreground masks with the
// layered mixture-of-Gaussians chain: each frame is reduced to half
// resolution (every other row and column), classified, cleaned and written
// as an 8-bit mask of the frame's size (255 foreground, 0 elsewhere, in 2 x 2
// blocks); then the pixel models learn (updatePhysicalObjects). All
// parameters are fixed in code at the first frame.
//
// The output mask is rewritten in place from frame to frame only while
// nobody but the driver holds it: a mask that a caller kept (a cv::Mat
// header on it) is left as it was and the next frame gets a fresh buffer.

#include "Blob.h"
#include "CMoGPix.h"
#include "CMultiParamTuner.h"
#include "TSegIndoorAdaptiveShadow.h"
#include "TSegOptimization.h"
#include "TSegRefImages.h"
#include "TSegShadowFix.h"
#include "TSegmentation.h"
#include "TUpdate.h"

#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <list>

class vyrDataImage;

namespace vyr {

using MoGChain =
    TSegOptimization<TSegRefImages<TSegIndoorAdaptiveShadow<TSegShadowFix<TSegmentation<CMoGPix>>>>, CMultiParamTuner>;

class MoGSegmentation
{
public:
    MoGSegmentation();

    // One frame: `image` must hold an 8-bit three-channel BGR matrix; the
    // second argument is not read. On success `result` becomes a header on
    // the mask (no copy) and the answer is true. A frame of width 0 is
    // skipped, and a frame of another type refused (false both, `result`
    // untouched). A frame of another size than the previous ones starts the
    // driver afresh from that frame.
    bool apply(vyrDataImage image, cv::Mat, cv::Mat& result);
    // The threads the classification and learning of a frame run on: 1 (or
    // 0) the caller's alone; 2 or more the caller's and one the driver keeps
    // (two at most); below 0 the default, two. `piece`: the cells a thread
    // takes at a time (0: a sixteenth of the grid). The masks and models do
    // not depend on either. Kept across a restart of the driver.
    void setThreads(int threads, std::size_t piece = 0);
    // The learning step of the frame that apply() has just processed; does
    // nothing after a skipped or refused frame.
    void updatePhysicalObjects();

    void initialize(const vyrDataImage* image);
    // Writes the segmentation matrix (half resolution) into the output mask
    // of width x height pixels and points `result` at it.
    void convertResult(TOMatrix<int>& mask, cv::Mat& result, int width, int height);

    void getMogParam();
    void getUpdateParam();
    void getStoreBackgroundParam();
    void getOptimizeParam();
    // Does nothing: the shadow-colour estimation stays off.
    void getEstimateWhiteBalance() {}

    void isInXZone(TOMatrix<int>&, int, int) {}
    void initTest() {}
    void printTest();

    // Read access for tests and tools.
    const MoGChain& chain() const { return m_segmentation; }
    int processedFrames() const { return m_nFrames; }
    const TOMatrix<int>& segmentationMatrix() const { return m_fgMask; }

private:
    void restart();

    cv::Mat m_frame;
    cv::Mat m_outImg;
    bool m_firstFrame = true;
    CIntImg m_img;
    TOMatrix<int> m_fgMask;
    TOMatrix<int> m_updateMatrix;
    TOMatrix<int> m_rawMask;
    TOMatrix<int> m_detectionArea;
    MoGChain m_segmentation;
    TUpdate<Blob> m_update;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_nFrames = 0;
    int m_minFgArea = 40;
    int m_lightChangeThreshold = 50;
    bool m_morphology = false;
    bool m_clearMask = false;
    bool m_replaceBackground = false;
    bool m_tuning = false;
    bool m_setBgOnFirstFrame = false;

    // Not of the model: an all-background matrix written out on a lighting
    // change, the (empty) blob list of the update, and whether the latest
    // apply() classified a frame that the learning step may use.
    TOMatrix<int> m_backgroundMask;
    std::list<Blob> m_noBlobs;
    bool m_learnPending = false;
};

// Half-resolution conversion: `img` (sized from the frame, width / 2 by
// height / 2, when empty) takes the frame's pixel at row 2r, column 2c as
// red, green, blue floats. The frame is 8-bit BGR. With `passes`, the cells
// are converted in its pieces, on its threads.
void convertImg(CIntImg& img, cv::Mat frame, CellPasses* passes = nullptr);

} // namespace vyr
