/*
 * Separates moving foreground from a learned background in colour frames and returns an 8-bit
 * mask, 255 for foreground. The work is done on a grid of half the frame size, one cell per 2 x 2
 * block. apply() converts the frame to cells, has the model chain classify them, cleans the mask
 * and enlarges it. updatePhysicalObjects() is to be called after apply(), as it teaches the models
 * from the masks and cells that apply() left in the members. A change of frame size starts
 * everything again.
 */
#include "MoGSegmentation.h"

#include "TUpdateHelpers.h"
#include "bvMorphology.h"
#include "vyrDataImage.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>

namespace vyr {

namespace {

// Shadow and highlight window of a shadow level.
void setShadowLevel(const std::string& level, MoGParams& p)
{
    // A level other than these four leaves the parameters unchanged. "none" also sets the green
    // sigma, which the other levels do not touch.
    if (level == "strong") {
        p.shadow.max_shadow_diff = 100;
        p.shadow.max_highlight_diff = 50;
    } else if (level == "normal") {
        p.shadow.max_shadow_diff = 50;
        p.shadow.max_highlight_diff = 30;
    } else if (level == "weak") {
        p.shadow.max_shadow_diff = 30;
        p.shadow.max_highlight_diff = 20;
    } else if (level == "none") {
        p.shadow.max_shadow_diff = 15;
        p.shadow.max_highlight_diff = 15;
        p.structure.sigma.g = 10;
    }
}

} // namespace

namespace {

// Cells [first, first + count) of `img` (row by row) from the top left
// pixel of their 2 x 2 blocks of the BGR frame; cells beyond the frame are
// left as they are.
void convertCells(CIntImg& img, const cv::Mat& frame, std::size_t first, std::size_t count)
{
    // A zero width would make the division and the remainder below fail.
    if (img.width <= 0)
        return;
    const std::size_t width = std::size_t(img.width);
    // Rounding up counts the cut-off block of an odd frame, whose top left pixel exists: 5 rows
    // give 3 rows of cells, if the image has that many.
    const int rows = std::min(img.height, (frame.rows + 1) / 2), cols = std::min(img.width, (frame.cols + 1) / 2);
    // A range may begin and end inside a row, so one pass handles the part of it in one row. With
    // width 4, first 3 and count 6, the passes cover cell 3, cells 4 to 7 and cell 8.
    for (std::size_t i = first, end = first + count; i < end;) {
        const int r = int(i / width), c0 = int(i % width);
        const int c1 = int(std::min<std::size_t>(width, c0 + (end - i)));
        if (r >= rows)
            return;
        // One cell is two frame rows high and two pixels wide, and two pixels of three bytes make
        // the step of 6.
        const unsigned char* src = frame.ptr<unsigned char>(2 * r) + 6 * c0;
        Pix* dst = img.pixels.data() + std::size_t(r) * width;
        for (int c = c0; c < std::min(c1, cols); ++c, src += 6)
            dst[c] = Pix(src[2], src[1], src[0]);
        // The step covers the whole part of the row, including cells beyond the frame, so the next
        // pass starts at the right cell.
        i += std::size_t(c1 - c0);
    }
}

} // namespace

void convertImg(CIntImg& img, cv::Mat frame, CellPasses* passes)
{
    // An empty image takes half the frame size, rounded down: 641 x 480 gives 320 x 240. An image
    // that already has a size keeps it.
    if (img.width == 0 && img.height == 0)
        img.initImg(frame.cols / 2, frame.rows / 2);
    if (!passes) {
        convertCells(img, frame, 0, img.pixels.size());
        return;
    }
    // The pieces do not overlap, so they can be converted independently.
    passes->run(img.pixels.size(),
                [&img, &frame](std::size_t first, std::size_t count) { convertCells(img, frame, first, count); });
}

MoGSegmentation::MoGSegmentation()
{
    m_segmentation.activate("homogeneity");
}

void MoGSegmentation::setThreads(int threads, std::size_t piece)
{
    m_segmentation.m_passes.setThreads(threads, piece);
}

// Drops the models, masks and known frame size and puts the settings back to their defaults;
// apply() then treats the next frame as the first.
void MoGSegmentation::restart()
{
    m_frame.release();
    m_outImg.release();
    m_firstFrame = true;
    m_img = CIntImg();
    m_fgMask = TOMatrix<int>();
    m_updateMatrix = TOMatrix<int>();
    m_rawMask = TOMatrix<int>();
    m_detectionArea = TOMatrix<int>();
    // Copied before the chain is replaced, so that the thread settings made by setThreads()
    // survive.
    const CellPasses passes = m_segmentation.m_passes; // its settings, not its thread
    m_segmentation = MoGChain();
    m_segmentation.m_passes = passes;
    m_segmentation.activate("homogeneity");
    m_update = TUpdate<Blob>();
    m_frameWidth = m_frameHeight = 0;
    m_nFrames = 0;
    m_minFgArea = 40;
    m_lightChangeThreshold = 50;
    m_morphology = m_clearMask = m_replaceBackground = m_tuning = m_setBgOnFirstFrame = false;
    m_backgroundMask = TOMatrix<int>();
    m_learnPending = false;
}

void MoGSegmentation::initialize(const vyrDataImage* image)
{
    std::cout << "init function" << std::endl;
    const cv::Mat& frame = image->getImage();
    m_outImg = cv::Mat(frame.rows, frame.cols, CV_8UC1);
    getMogParam();
    // Replaces the default of 40 set by restart().
    m_minFgArea = 250;
    m_morphology = false;
    getUpdateParam();
    getStoreBackgroundParam();
    getOptimizeParam();
    getEstimateWhiteBalance();
    m_setBgOnFirstFrame = false;
}

void MoGSegmentation::getMogParam()
{
    MoGParams& p = m_segmentation.m_params;
    p.structure.sigma.r = 8;
    p.structure.sigma.b = 8;
    p.classifying.T = 50;
    p.classifying.treeMode = true;
    p.classifying.staticMode = false;
    p.shadow.too_dark_level = 30;
    p.shadow.saturation_margin = 20;
    setShadowLevel("normal", p);
}

void MoGSegmentation::getUpdateParam()
{
    m_lightChangeThreshold = 50;
    m_update.pauseLength = 100;
    m_update.lightChangeThreshold = 50;
    m_update.mode = "backgroundOnly";
}

void MoGSegmentation::getStoreBackgroundParam()
{
    m_replaceBackground = true;
    m_segmentation.activate("storeBackground");
}

void MoGSegmentation::getOptimizeParam()
{
    // Gives all tunable parameters of a CMoGPix the same range, 5 to 8, and hands the list both to
    // the chain and to the tuners it already has.
    m_tuning = true;
    m_segmentation.activate("Optimize");
    std::list<NumericParamDefinition> definitions;
    CMoGPix().getParamDefinitions(definitions);
    for (NumericParamDefinition& d : definitions) {
        d.maxValue = 8;
        d.minValue = 5;
    }
    m_segmentation.m_paramDefinitions = definitions;
    for (CMultiParamTuner& t : m_segmentation.m_tuners)
        t.setParameterDefinition(definitions);
    m_segmentation.m_params.structure.sigma.r = 8;
    m_segmentation.m_params.structure.sigma.b = 8;
    for (CMultiParamTuner& t : m_segmentation.m_tuners)
        t.setTuningConditions(1, 3);
    m_segmentation.m_startFrame = 70;
}

void MoGSegmentation::printTest()
{
    std::cout << "This is a just test function to check " << std::endl;
}

bool MoGSegmentation::apply(vyrDataImage image, cv::Mat, cv::Mat& result)
{
    // Cleared first, so a refused frame leaves nothing for updatePhysicalObjects() to learn.
    m_learnPending = false;
    if (m_firstFrame) {
        // This runs even if the first frame is empty; the grid is set up later, at the first
        // usable frame, while m_frameWidth is still 0.
        initialize(&image);
        m_firstFrame = false;
    }
    m_frame = image.getImage();
    if (m_frame.cols == 0) {
        m_frame.release();
        return false;
    }
    // convertCells() reads three bytes per pixel, so other formats are refused.
    if (m_frame.dims != 2 || m_frame.type() != CV_8UC3) {
        m_frame.release();
        return false;
    }
    if (m_frameWidth != 0 && (m_frame.cols != m_frameWidth || m_frame.rows != m_frameHeight)) {
        // Models, grid and mask of the old size mean nothing for this frame.
        cv::Mat frame = m_frame;
        // restart() releases m_frame, so the local header above keeps the pixels alive. It also
        // sets m_frameWidth to 0, which makes the block below build the new grid.
        restart();
        initialize(&image);
        m_firstFrame = false;
        m_frame = frame;
    }
    convertImg(m_img, m_frame, &m_segmentation.m_passes);
    const int cellsX = m_frame.cols / 2, cellsY = m_frame.rows / 2;
    if (m_frameWidth == 0) {
        m_frameWidth = m_frame.cols;
        m_frameHeight = m_frame.rows;
        m_detectionArea.init(cellsX, cellsY, 1);
        // Masks start at 2, which convertResult() does not draw; it draws cells equal to 1.
        m_fgMask.init(cellsX, cellsY, 2);
        m_backgroundMask.init(cellsX, cellsY, 2);
        if (m_setBgOnFirstFrame) {
            CIntImg bg;
            convertImg(bg, m_frame);
            m_segmentation.setBgImg(bg);
            m_frame.release();
            return false;
        }
    }
    m_segmentation.detect(m_fgMask, m_img, m_detectionArea);
    m_learnPending = true;
    // On a sudden light change the caller gets the background mask instead of the detection, but
    // m_fgMask is kept, so the update step still sees it.
    if (bgUpdate::isLightCondChange(m_fgMask, m_lightChangeThreshold)) {
        convertResult(m_backgroundMask, result, m_frameWidth, m_frameHeight);
        ++m_nFrames;
        m_frame.release();
        return true;
    }
    if (m_clearMask) {
        std::fill(m_fgMask.data.begin(), m_fgMask.data.end(), 2);
    } else {
        // Saved before the cleaning, because the tuning needs the raw mask beside the cleaned one.
        if (m_tuning)
            m_rawMask = m_fgMask;
        if (m_nFrames != 0)
            bgUpdate::eliminateSmallFgRegionOld(m_minFgArea, 1, m_fgMask);
        if (m_morphology)
            applyMorphology(m_fgMask);
    }
    convertResult(m_fgMask, result, m_frameWidth, m_frameHeight);
    ++m_nFrames;
    m_frame.release();
    return true;
}

void MoGSegmentation::convertResult(TOMatrix<int>& mask, cv::Mat& result, int width, int height)
{
    // The caller's previous header is about to be replaced; without it, a
    // buffer still held elsewhere means someone kept that mask.
    result.release();
    // One reference is m_outImg's own. A higher count means that a caller still holds the last
    // mask, so a new buffer is taken instead of overwriting it.
    if (m_outImg.rows != height || m_outImg.cols != width || m_outImg.type() != CV_8UC1 ||
        (m_outImg.u && m_outImg.u->refcount > 1))
        m_outImg = cv::Mat(height, width, CV_8UC1);
    for (int r = 0; r < m_outImg.rows; ++r)
        std::memset(m_outImg.ptr(r), 0, static_cast<std::size_t>(m_outImg.cols));
    // With an odd size the last column or row has no cell and stays 0: for width 641, 320 cells
    // cover columns 0 to 639.
    const int cellsX = std::min(width / 2, mask.width), cellsY = std::min(height / 2, mask.height);
    for (int cy = 0; cy < cellsY; ++cy) {
        const int* cells = mask.data.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(mask.width);
        unsigned char* row0 = m_outImg.ptr<unsigned char>(2 * cy);
        unsigned char* row1 = m_outImg.ptr<unsigned char>(2 * cy + 1);
        for (int cx = 0; cx < cellsX; ++cx)
            if (cells[cx] == 1) {
                // Cell (3, 2) fills columns 6 and 7 of rows 4 and 5.
                row0[2 * cx] = row0[2 * cx + 1] = 255;
                row1[2 * cx] = row1[2 * cx + 1] = 255;
            }
    }
    // The buffer is shared, not copied.
    result = m_outImg;
}

void MoGSegmentation::updatePhysicalObjects()
{
    // A frame is learned once at most; a second call without a new apply() does nothing.
    if (!m_learnPending)
        return;
    m_learnPending = false;
    // apply() has already counted this frame, so frames 1 to 49 teach all models without an update
    // matrix.
    if (m_nFrames <= 49) {
        m_segmentation.learn(nullptr, m_segmentation.m_pixModels.size());
        return;
    }
    m_update.getUpdateMatrix(m_fgMask, m_noBlobs, m_updateMatrix, m_img);
    // The first cell carries the reset mark for the whole frame. If the background can be
    // replaced, the models are not updated further; otherwise m_clearMask stays set and apply()
    // delivers empty masks until an update without a reset.
    if (!m_updateMatrix.data.empty() && m_updateMatrix.data[0] == bgUpdate::UPD_RESET) {
        m_clearMask = true;
        if (m_replaceBackground && m_segmentation.replaceBg(m_img)) {
            m_clearMask = false;
            return;
        }
        m_segmentation.update(m_updateMatrix);
        return;
    }
    if (m_tuning)
        m_segmentation.insertData(m_rawMask, m_fgMask, m_updateMatrix);
    m_segmentation.update(m_updateMatrix);
    m_clearMask = false;
}

} // namespace vyr
