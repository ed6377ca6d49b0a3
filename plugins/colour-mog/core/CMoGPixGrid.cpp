#include "CMoGPixGrid.h"

#include <algorithm>
#include <cstring>

CMoGPixGrid::CMoGPixGrid(const CMoGPixGrid& o)
{
    *this = o;
}

CMoGPixGrid& CMoGPixGrid::operator=(const CMoGPixGrid& o)
{
    if (this == &o)
        return *this;
    if (m_n != o.m_n || m_cells.size() != o.m_cells.size()) {
        MoGParams none;
        init(o.m_n, none);
    }
    m_params = o.m_params;
    if (m_n == 0)
        return *this;
    std::memcpy(static_cast<void*>(m_cells.data()), o.m_cells.data(), m_n * sizeof(Cell));
    // Every first component counts (even of an empty model, whose first
    // slot keeps its spread); of the others, those in use.
    std::memcpy(static_cast<void*>(m_first.data()), o.m_first.data(), m_n * sizeof(Comp));
    const Cell* cells = o.m_cells.data();
    for (std::size_t i = 0; i < m_n; ++i)
        for (int rank = 1; rank < cells[i].len; ++rank)
            comp(rank, i) = o.comp(rank, i);
    return *this;
}

void CMoGPixGrid::reserve(std::size_t n)
{
    m_n = n;
    m_cells = ZeroedArray<Cell>(n);
    m_first = ZeroedArray<Comp>(n);
    m_others = ZeroedArray<Comp>(n * (kMaxColourComponents - 1), ZeroedArray<Comp>::Sparse);
}

namespace {
// Writes every page of [begin, end) (a byte back as it was): the system
// gives the memory now.
void commit(void* begin, void* end)
{
    const std::size_t page = 4096;
    for (char* p = static_cast<char*>(begin); p < static_cast<char*>(end); p += page) {
        volatile char* byte = p;
        *byte = *byte;
    }
}
} // namespace

void CMoGPixGrid::prepare(std::size_t from, std::size_t to)
{
    to = std::min(to, m_n);
    if (from >= to)
        return;
    commit(m_cells.data() + from, m_cells.data() + to);
    commit(m_first.data() + from, m_first.data() + to);
    commit(&comp(1, from), &comp(1, to - 1) + 1);
}

void CMoGPixGrid::init(std::size_t n, const MoGParams& params)
{
    // Fresh models: zeroed components, as constructed.
    reserve(n);
    m_params = params;
    Cell fresh{};
    fresh.frame = 0;
    fresh.len = 0;
    fresh.prevMatchIdx = -1;
    fresh.lostMatchIdx = -1;
    fresh.sigma = params.structure.sigma;
    fresh.aR = params.shadow.aR;
    fresh.aB = params.shadow.aB;
    fresh.sigmaScale = params.shadow.sigma_scale;
    fresh.durationAverage = params.durationAverage;
    std::fill_n(m_cells.data(), n, fresh);
}

MoGPixState CMoGPixGrid::state(std::size_t i) const
{
    const Cell& c = m_cells.data()[i];
    MoGPixState s;
    s.frame = c.frame;
    s.len = c.len;
    s.prevMatchIdx = c.prevMatchIdx;
    s.lostMatchIdx = c.lostMatchIdx;
    s.curPix = c.curPix;
    s.prevBgPixValue = c.prevBgPixValue;
    return s;
}

void CMoGPixGrid::store(const MoGPixState& s, std::size_t i)
{
    Cell& c = m_cells.data()[i];
    c.frame = s.frame;
    c.len = static_cast<std::int8_t>(s.len);
    c.prevMatchIdx = static_cast<std::int8_t>(s.prevMatchIdx);
    c.lostMatchIdx = static_cast<std::int8_t>(s.lostMatchIdx);
    c.curPix = s.curPix;
    c.prevBgPixValue = s.prevBgPixValue;
}

void CMoGPixGrid::paramsOf(std::size_t i, MoGParams& p) const
{
    const Cell& c = m_cells.data()[i];
    p = m_params;
    p.structure.sigma = c.sigma;
    p.shadow.aR = c.aR;
    p.shadow.aB = c.aB;
    p.shadow.sigma_scale = c.sigmaScale;
    p.durationAverage = c.durationAverage;
}

void CMoGPixGrid::gather(std::size_t i, int n, int frame, MoGComponent* out) const
{
    for (int k = 0; k < n; ++k) {
        const Comp& c = comp(k, i);
        MoGComponent& m = out[k];
        m.lastAccessedTime = c.lastAccessed - frame;
        m.i = c.i;
        m.nSamples = c.nSamples;
        m.nConsecutiveAccessingTimes = c.nConsecutiveAccessingTimes;
        m.startingFrame = c.startingFrame;
        m.mu = c.mu;
        m.sigma = c.sigma;
        m.qi = Pix(); // never changes from zero
        m.ai = c.ai;
    }
}

void CMoGPixGrid::scatter(std::size_t i, int n, int frame, const MoGComponent* in)
{
    for (int k = 0; k < n; ++k) {
        Comp& c = comp(k, i);
        const MoGComponent& m = in[k];
        c.lastAccessed = m.lastAccessedTime + frame;
        c.i = m.i;
        c.nSamples = m.nSamples;
        c.nConsecutiveAccessingTimes = m.nConsecutiveAccessingTimes;
        c.startingFrame = m.startingFrame;
        c.mu = m.mu;
        c.sigma = m.sigma;
        c.ai = m.ai;
    }
}

void CMoGPixGrid::classify(const Pix* colours, const int* area, int* mask, Pix* bgColours)
{
    MoGParams p;
    MoGComponent comps[kMaxColourComponents];
    for (std::size_t i = 0; i < m_n; ++i) {
        if (area[i] != 1) {
            mask[i] = 2;
            continue;
        }
        MoGPixState s = state(i);
        paramsOf(i, p);
        // The first component decides most cells: a background match ends
        // the classification wherever it is found.
        const int all = s.len;
        gather(i, std::min(all, 1), s.frame, comps);
        MoGPixState first = s;
        first.len = std::min(all, 1);
        int type = classifyStep(first, colours[i], comps, p);
        if (type == PIXEL_BACKGROUND || all <= 1) {
            first.len = all;
            s = first;
        } else {
            gather(i, all, s.frame, comps);
            type = classifyStep(s, colours[i], comps, p);
        }
        store(s, i);
        mask[i] = type;
        if (type == PIXEL_SHADOW)
            bgColours[i] = s.prevBgPixValue;
    }
}

int CMoGPixGrid::componentsFor(int code, const MoGPixState& s)
{
    if (code == 4)
        return 1; // restart: the new first component
    const int matched = s.prevMatchIdx < s.len ? s.prevMatchIdx : -1;
    const int lost = s.lostMatchIdx < s.len ? s.lostMatchIdx : -1;
    // Up to the matched and the left component (the two re-positioned), or
    // one more when a component is added; all on a clean-up.
    int n = matched == -1 ? std::min(s.len + 1, kMaxColourComponents) : std::max(matched, lost) + 1;
    if ((s.frame + 1) % 10 == 0)
        n = std::max(n, s.len);
    return std::max(n, 1); // integration reads the first one
}

void CMoGPixGrid::applyCode(int code, std::size_t i)
{
    if (code != 0 && code != 2 && code != 3 && code != 4)
        return;
    MoGPixState s = state(i);
    MoGParams p;
    paramsOf(i, p);
    MoGComponent comps[kMaxColourComponents];
    const int n = componentsFor(code, s);
    // The ages of the components counted at the update count the step ends
    // with: those it does not match have grown older by one.
    const int frame = code == 4 ? s.frame : s.frame + 1;
    gather(i, n, frame, comps);
    switch (code) {
    case 0: learnStep(s, comps, p, true); break;
    case 2: integrateStep(s, comps, p, true); break;
    case 3: quickUpdateStep(s, comps, p, true); break;
    default: restartStep(s, comps, p, s.curPix, 1); break;
    }
    scatter(i, n, s.frame, comps);
    store(s, i);
}

void CMoGPixGrid::update(const int* codes, std::size_t count)
{
    for (std::size_t i = 0; i < std::min(count, m_n); ++i)
        applyCode(codes ? codes[i] : 0, i);
}

void CMoGPixGrid::setBg(std::size_t i, const Pix& colour)
{
    MoGPixState s = state(i);
    MoGParams p;
    paramsOf(i, p);
    MoGComponent first;
    restartStep(s, &first, p, colour, 1000);
    scatter(i, 1, s.frame, &first);
    store(s, i);
}

bool CMoGPixGrid::setParam(std::size_t i, const GenericParam<float>& p)
{
    MoGParams params;
    paramsOf(i, params);
    if (!setModelParam(p, params, comp(0, i).sigma))
        return false;
    Cell& c = m_cells.data()[i];
    c.sigma = params.structure.sigma;
    c.aR = params.shadow.aR;
    c.aB = params.shadow.aB;
    c.sigmaScale = params.shadow.sigma_scale;
    c.durationAverage = params.durationAverage;
    return true;
}

void CMoGPixGrid::getParameterValues(std::size_t i, std::list<GenericParam<float>>& values) const
{
    MoGParams params;
    paramsOf(i, params);
    modelParameterValues(params, values);
}

CMoGPix CMoGPixGrid::model(std::size_t i) const
{
    CMoGPix m;
    const MoGPixState s = state(i);
    m.frame = s.frame;
    m.len = s.len;
    m.m_prevMatchIdx = s.prevMatchIdx;
    m.lostMatchIdx = s.lostMatchIdx;
    m.curPix = s.curPix;
    m.prevBgPixValue = s.prevBgPixValue;
    paramsOf(i, m.params);
    gather(i, kMaxColourComponents, s.frame, m.components.data());
    return m;
}

void CMoGPixGrid::setModel(std::size_t i, const CMoGPix& m)
{
    MoGPixState s;
    s.frame = m.frame;
    s.len = m.len;
    s.prevMatchIdx = m.m_prevMatchIdx;
    s.lostMatchIdx = m.lostMatchIdx;
    s.curPix = m.curPix;
    s.prevBgPixValue = m.prevBgPixValue;
    store(s, i);
    Cell& c = m_cells.data()[i];
    c.sigma = m.params.structure.sigma;
    c.aR = m.params.shadow.aR;
    c.aB = m.params.shadow.aB;
    c.sigmaScale = m.params.shadow.sigma_scale;
    c.durationAverage = m.params.durationAverage;
    scatter(i, kMaxColourComponents, s.frame, m.components.data());
}
