#pragma once

// What a detector did to its background model frame after frame, kept so
// that a model of its own can be driven the same way again: the benchmark
// times the model alone as the detector drives it, people kept out of its
// learning.
//
// A frame's update is read from the pixels' update counts before and after
// the detector's frame: a pixel one update further learnt (code 0); one no
// further was left out (1); one that restarted at one update was integrated
// (2; a reset followed by learning, as after a whole-scene change, leaves
// the same model); one that restarted at none was reset (4). A pixel at 0
// updates before has no component, so there learning and integration leave
// the same model too. Only the pixels of codes other than 0 are kept, as
// runs along the image.

#include "DepthPixelStore.h"
#include "TOMatrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace DepthBgSub {

class UpdateRecord
{
public:
    // The update counts of the model's pixels now (none before its first
    // frame).
    static void counts(const DepthPixelStore& model, std::vector<int>& out)
    {
        out.resize(model.size());
        for (std::size_t p = 0; p < out.size(); ++p)
            out[p] = model.pixelModel(p, DepthModelParams()).frameNo;
    }

    // Adds the frame that took the model from the update counts `counts`
    // (empty for a model not yet sized: all 0) to those it has now, which
    // then replace them.
    void add(std::vector<int>& counts, const DepthPixelStore& model)
    {
        m_width = model.width;
        m_height = model.height;
        std::vector<int> now;
        UpdateRecord::counts(model, now);
        std::vector<Run> runs;
        for (std::size_t p = 0; p < now.size(); ++p) {
            const int was = p < counts.size() ? counts[p] : 0;
            const int code = now[p] == was + 1 ? 0 : now[p] == was ? 1 : now[p] == 1 ? 2 : 4;
            if (code == 0)
                continue;
            if (!runs.empty() && runs.back().code == code && runs.back().first + runs.back().count == p)
                runs.back().count += 1;
            else
                runs.push_back(Run{std::uint32_t(p), 1, code});
        }
        m_frames.push_back(std::move(runs));
        counts.swap(now);
    }

    std::size_t frames() const { return m_frames.size(); }

    // The codes of frame k, the size of the model.
    void codes(std::size_t k, TOMatrix<int>& out) const
    {
        if (!out.sameSize(m_width, m_height))
            out.init(m_width, m_height, 0);
        std::fill(out.data.begin(), out.data.end(), 0);
        for (const Run& r : m_frames.at(k))
            std::fill_n(out.data.begin() + std::ptrdiff_t(r.first), r.count, r.code);
    }

    // The pixels of frame k that did not simply learn (codes other than 0).
    std::size_t notLearnt(std::size_t k) const
    {
        std::size_t n = 0;
        for (const Run& r : m_frames.at(k))
            n += r.count;
        return n;
    }

private:
    struct Run
    {
        std::uint32_t first, count;
        int code;
    };
    std::vector<std::vector<Run>> m_frames;
    int m_width = 0, m_height = 0;
};

} // namespace DepthBgSub
