#pragma once

// Layer "Optimize": cuts the model grid into 20 x 20 regions and runs one
// online parameter tuner per region. When a tuner proposes new values of a
// pixel-model parameter, they are written into every model of its region.
// The tuners' data step (insertData) is called by the owner of the chain
// once the frame's update matrix exists.

#include "GenericParam.h"
#include "NumericParamDefinition.h"
#include "TuningStatus.h"
#include "bvCommon.h"

#include <list>
#include <string>
#include <vector>

template <class Base, class Tuner>
class TSegOptimization : public Base
{
public:
    bool m_regionsAssigned = false;
    std::vector<Tuner> m_tuners = std::vector<Tuner>(400);
    int m_tunerCols = 20;
    int m_tunerRows = 20;
    std::list<NumericParamDefinition> m_paramDefinitions;
    bool m_optimize = false;
    int m_startFrame = 5; // no tuning before this many detection passes

    ~TSegOptimization() override = default;

    void activate(const std::string& name) override
    {
        if (name == "Optimize")
            m_optimize = true;
        else
            Base::activate(name);
    }

    // rawMask: the frame's segmentation before clean-up; mask: after it;
    // updateMatrix: the frame's update codes.
    void insertData(TOMatrix<int>& rawMask, TOMatrix<int>& mask, TOMatrix<int>& updateMatrix)
    {
        if (this->m_frameCount < m_startFrame)
            return;
        if (!m_regionsAssigned) {
            const int cw = this->m_width / m_tunerCols, ch = this->m_height / m_tunerRows;
            for (int c = 0; c < m_tunerCols; ++c)
                for (int r = 0; r < m_tunerRows; ++r) {
                    Rect& region = m_tuners[static_cast<std::size_t>(c + r * m_tunerCols)].region;
                    region.xTop = c * cw;
                    region.yTop = r * ch;
                    region.xBottom = region.xTop + cw - 1;
                    region.yBottom = region.yTop + ch - 1;
                }
            resetOptimizer();
            m_regionsAssigned = true;
        }
        std::list<GenericParam<float>>& values = m_values;
        for (int c = 0; c < m_tunerCols; ++c)
            for (int r = 0; r < m_tunerRows; ++r) {
                Tuner& t = m_tuners[static_cast<std::size_t>(c + r * m_tunerCols)];
                bool changed = false;
                TuningStatus status = TUNING_COLLECTING;
                t.insertData(rawMask, mask, updateMatrix, changed, status);
                if (changed) {
                    if (status == TUNING_STABLE)
                        t.getOptimizedParamValue(values);
                    else
                        t.getParameterValue(values);
                    for (const GenericParam<float>& p : values)
                        setRegionParam(t.region, p);
                }
                if (status == TUNING_EXHAUSTED_HIGH || status == TUNING_EXHAUSTED_LOW)
                    resetOptimizer(c, r);
            }
    }

    void resetOptimizer()
    {
        for (int c = 0; c < m_tunerCols; ++c)
            for (int r = 0; r < m_tunerRows; ++r)
                resetOptimizer(c, r);
    }

    // The tuner restarts from the values of the model at its region's
    // top-left cell.
    void resetOptimizer(int column, int row)
    {
        Tuner& t = m_tuners[static_cast<std::size_t>(column + row * m_tunerCols)];
        const int x = t.region.xTop, y = t.region.yTop;
        if (x >= 0 && y >= 0 && x < this->m_width && y < this->m_height) {
            std::list<GenericParam<float>>& values = m_values;
            this->m_pixModels.getParameterValues(
                static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * this->m_width, values);
            t.setParameterValue(values);
        }
        t.reset();
    }

private:
    // Parameter values passed between tuners and models, kept from call to
    // call.
    std::list<GenericParam<float>> m_values;

    // Regions were fixed on the grid of the first tuning step: cells beyond
    // the current grid are left out.
    void setRegionParam(const Rect& region, const GenericParam<float>& p)
    {
        const int x1 = std::min(region.xBottom, this->m_width - 1), y1 = std::min(region.yBottom, this->m_height - 1);
        this->m_pixModels.setParam(p, std::max(region.xTop, 0), x1, std::max(region.yTop, 0), y1, this->m_width);
    }
};
