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
    copyShape(o);
    copyRange(o, 0, m_n);
    return *this;
}

void CMoGPixGrid::copyShape(const CMoGPixGrid& o)
{
    if (this == &o)
        return;
    if (m_n != o.m_n || m_cells.size() != o.m_cells.size())
        reserve(o.m_n);
    m_params = o.m_params;
}

void CMoGPixGrid::copyRange(const CMoGPixGrid& o, std::size_t first, std::size_t count)
{
    count = inGrid(first, count);
    if (this == &o || count == 0)
        return;
    std::memcpy(static_cast<void*>(m_cells.data() + first), o.m_cells.data() + first, count * sizeof(Cell));
    // Every first component counts (even of an empty model, whose first
    // slot keeps its spread); of the others, those in use.
    std::memcpy(static_cast<void*>(m_first.data() + first), o.m_first.data() + first, count * sizeof(MoGComponent));
    const Cell* cells = o.m_cells.data();
    for (std::size_t i = first; i < first + count; ++i)
        for (int rank = 1; rank < cells[i].len; ++rank)
            comp(rank, i) = o.comp(rank, i);
}

void CMoGPixGrid::reserve(std::size_t n)
{
    m_n = n;
    m_cells = ZeroedArray<Cell>(n);
    m_first = ZeroedArray<MoGComponent>(n);
    m_others = ZeroedArray<MoGComponent>(n * (kMaxColourComponents - 1), ZeroedArray<MoGComponent>::Sparse);
}

namespace {
// Writes every page of [begin, end) (a byte back as it was): the system
// gives the memory now. One access that writes (an atomic or of nothing),
// not a read and then a write: a page read first is mapped read-only and
// replaced by the write, which flushes the address translations of every
// processor that runs a thread of the process.
void commit(void* begin, void* end)
{
    const std::size_t page = 4096;
    for (char* p = static_cast<char*>(begin); p < static_cast<char*>(end); p += page)
        __atomic_fetch_or(p, char(0), __ATOMIC_RELAXED);
}
} // namespace

void CMoGPixGrid::prepare(std::size_t from, std::size_t to)
{
    to = std::min(to, m_n);
    if (from >= to)
        return;
    commit(m_cells.data() + from, m_cells.data() + to);
    commit(m_first.data() + from, m_first.data() + to);
    // Most cells of a room hold two to four components.
    for (int rank = 1; rank < 4; ++rank)
        commit(&comp(rank, from), &comp(rank, to - 1) + 1);
}

void CMoGPixGrid::init(std::size_t n, const MoGParams& params)
{
    initShape(n, params);
    initRange(0, n);
}

void CMoGPixGrid::initShape(std::size_t n, const MoGParams& params)
{
    reserve(n);
    m_params = params;
}

void CMoGPixGrid::initRange(std::size_t first, std::size_t count)
{
    count = inGrid(first, count);
    if (count == 0)
        return;
    // Fresh models: zeroed components, as constructed.
    Cell fresh{};
    fresh.frame = 0;
    fresh.len = 0;
    fresh.prevMatchIdx = -1;
    fresh.lostMatchIdx = -1;
    fresh.sigma = m_params.structure.sigma;
    fresh.aR = m_params.shadow.aR;
    fresh.aB = m_params.shadow.aB;
    fresh.sigmaScale = m_params.shadow.sigma_scale;
    fresh.durationAverage = m_params.durationAverage;
    std::fill_n(m_cells.data() + first, count, fresh);
    // The first frame writes every first component: its memory is taken
    // now, by writing (see commit()), not by that frame's reads first.
    // Further components come cell by cell, as the room asks for them.
    commit(m_first.data() + first, m_first.data() + first + count);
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
    p.structure.sigma = c.sigma;
    p.shadow.aR = c.aR;
    p.shadow.aB = c.aB;
    p.shadow.sigma_scale = c.sigmaScale;
    p.durationAverage = c.durationAverage;
}

void CMoGPixGrid::gather(std::size_t i, int n, int frame, MoGComponent* out) const
{
    // Slots beyond those in use hold nothing a step reads (a component put
    // there is written whole): they are not read either, so that the first
    // access to memory no cell has used yet is the write that puts the
    // component there. A read first would map the page read-only and the
    // write then replace it, which, while another thread of the process
    // runs, means interrupting that thread's processor to flush its
    // translations.
    const int len = m_cells.data()[i].len;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && k >= len) {
            out[k] = MoGComponent();
            continue;
        }
        out[k] = comp(k, i);
        out[k].lastAccessedTime -= frame;
    }
}

void CMoGPixGrid::scatter(std::size_t i, int n, int frame, const MoGComponent* in)
{
    for (int k = 0; k < n; ++k) {
        MoGComponent& c = comp(k, i);
        c = in[k];
        c.lastAccessedTime += frame;
    }
}

namespace {
// Cells a pass takes at a time: those their first component settles first,
// then the others, whose further components have been fetched meanwhile.
const std::size_t kBatch = 256;
} // namespace

void CMoGPixGrid::fetchAhead(std::size_t i, std::size_t end) const
{
    // Far enough ahead to arrive before the cell is reached, near enough to
    // stay in the first-level cache until then.
    const std::size_t ahead = i + 16;
    if (ahead < end) {
        __builtin_prefetch(&m_cells.data()[ahead], 1);
        __builtin_prefetch(&m_first.data()[ahead], 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&m_first.data()[ahead]) + sizeof(MoGComponent) - 1, 1);
    }
}

void CMoGPixGrid::prefetch(std::size_t i, int from, int to) const
{
    for (int rank = std::max(from, 1); rank < to; ++rank)
        __builtin_prefetch(&comp(rank, i), 1);
}

void CMoGPixGrid::classify(const Pix* colours, const int* area, int* mask, Pix* bgColours)
{
    classifyRange(0, m_n, colours, area, mask, bgColours);
}

void CMoGPixGrid::classifyRange(std::size_t first, std::size_t count, const Pix* colours, const int* area, int* mask,
                                Pix* bgColours)
{
    MoGParams p = m_params;
    MoGComponent comps[kMaxColourComponents];
    std::size_t later[kBatch];
    const std::size_t last = first + inGrid(first, count);
    for (std::size_t b = first; b < last; b += kBatch) {
        const std::size_t end = std::min(last, b + kBatch);
        std::size_t nLater = 0;
        for (std::size_t i = b; i < end; ++i) {
            fetchAhead(i, last);
            if (area[i] != 1) {
                mask[i] = 2;
                continue;
            }
            // The first component decides most cells: a background match
            // ends the classification wherever it is found. (Classification
            // does not read the components' ages.)
            MoGPixState s = state(i);
            const int all = s.len;
            s.len = std::min(all, 1);
            paramsOf(i, p);
            const int type = classifyStep(s, colours[i], &comp(0, i), p);
            if (type != PIXEL_BACKGROUND && all > 1) {
                prefetch(i, 1, all);
                later[nLater++] = i;
                continue;
            }
            s.len = all;
            store(s, i);
            mask[i] = type;
            if (type == PIXEL_SHADOW)
                bgColours[i] = s.prevBgPixValue;
        }
        for (std::size_t k = 0; k < nLater; ++k) {
            const std::size_t i = later[k];
            MoGPixState s = state(i);
            for (int rank = 0; rank < s.len; ++rank)
                comps[rank] = comp(rank, i);
            paramsOf(i, p);
            const int type = classifyStep(s, colours[i], comps, p);
            store(s, i);
            mask[i] = type;
            if (type == PIXEL_SHADOW)
                bgColours[i] = s.prevBgPixValue;
        }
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

bool CMoGPixGrid::learnAgain(int code, std::size_t i)
{
    Cell& cell = m_cells.data()[i];
    // Learning a colour its first component matched, as the last time: the
    // first component learns it where it lies, the others only grow older
    // (their ages count from the update count). A clean-up, when due, looks
    // at all of them.
    if (code != 0 || cell.prevMatchIdx != 0 || cell.lostMatchIdx != -1 || cell.len <= 0)
        return false;
    const int frame = ++cell.frame;
    MoGComponent& first = comp(0, i);
    updateParam(cell.curPix, first, m_params.structure, m_params.shadow);
    first.lastAccessedTime = frame; // matched now: age 0
    if (frame % 10 == 0)
        forgetOld(i);
    return true;
}

void CMoGPixGrid::applyCode(int code, std::size_t i, MoGParams& p, MoGComponent* comps)
{
    if (code != 0 && code != 2 && code != 3 && code != 4)
        return;
    MoGPixState s = state(i);
    paramsOf(i, p);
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

void CMoGPixGrid::forgetOld(std::size_t i)
{
    Cell& cell = m_cells.data()[i];
    const int len = cell.len;
    bool any = false;
    for (int k = 0; k < len && !any; ++k) {
        const MoGComponent& c = comp(k, i);
        any = c.lastAccessedTime - cell.frame + c.nSamples < -m_params.structure.forget;
    }
    if (!any)
        return;
    MoGComponent comps[kMaxColourComponents];
    gather(i, len, cell.frame, comps);
    int n = len, matched = cell.prevMatchIdx, lost = cell.lostMatchIdx;
    removeOldComponent(comps, n, m_params.structure.forget, matched, lost);
    scatter(i, len, cell.frame, comps);
    cell.len = static_cast<std::int8_t>(n);
    cell.prevMatchIdx = static_cast<std::int8_t>(matched);
    cell.lostMatchIdx = static_cast<std::int8_t>(lost);
}

void CMoGPixGrid::update(const int* codes, std::size_t count)
{
    updateRange(codes, 0, count);
}

void CMoGPixGrid::updateRange(const int* codes, std::size_t first, std::size_t count)
{
    MoGParams p = m_params;
    // One room for the components of every cell the range updates: made
    // afresh for each cell, its clearing took about a fifth of the pass.
    MoGComponent comps[kMaxColourComponents];
    std::size_t later[kBatch];
    const std::size_t n = first + inGrid(first, count);
    for (std::size_t b = first; b < n; b += kBatch) {
        const std::size_t end = std::min(n, b + kBatch);
        std::size_t nLater = 0;
        for (std::size_t i = b; i < end; ++i) {
            fetchAhead(i, n);
            const int code = codes ? codes[i] : 0;
            if (learnAgain(code, i) || (code != 0 && code != 2 && code != 3 && code != 4))
                continue;
            prefetch(i, 1, componentsFor(code, state(i)));
            later[nLater++] = i;
        }
        for (std::size_t k = 0; k < nLater; ++k)
            applyCode(codes ? codes[later[k]] : 0, later[k], p, comps);
    }
}

void CMoGPixGrid::setBg(std::size_t i, const Pix& colour)
{
    MoGPixState s = state(i);
    MoGParams p = m_params;
    paramsOf(i, p);
    MoGComponent first;
    restartStep(s, &first, p, colour, 1000);
    scatter(i, 1, s.frame, &first);
    store(s, i);
}

void CMoGPixGrid::setParam(std::size_t i, ModelParam which, float value)
{
    MoGParams params = m_params;
    paramsOf(i, params);
    setModelParam(which, value, params, comp(0, i).sigma);
    Cell& c = m_cells.data()[i];
    c.sigma = params.structure.sigma;
    c.aR = params.shadow.aR;
    c.aB = params.shadow.aB;
    c.sigmaScale = params.shadow.sigma_scale;
    c.durationAverage = params.durationAverage;
}

bool CMoGPixGrid::setParam(std::size_t i, const GenericParam<float>& p)
{
    return setParam(p, int(i), int(i), 0, 0, 0);
}

bool CMoGPixGrid::setParam(const GenericParam<float>& p, int x0, int x1, int y0, int y1, int width)
{
    const ModelParam which = modelParamNamed(p.name);
    if (which == ModelParam::Unknown) {
        // Every model says so.
        MoGParams none;
        Pix unused;
        for (int k = 0; k < (x1 - x0 + 1) * (y1 - y0 + 1); ++k)
            setModelParam(which, p.value, none, unused);
        return false;
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            setParam(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), which,
                     p.value);
    return true;
}

void CMoGPixGrid::getParameterValues(std::size_t i, std::list<GenericParam<float>>& values) const
{
    MoGParams params = m_params;
    paramsOf(i, params);
    modelParameterValues(params, values);
}

CMoGPix CMoGPixGrid::model(std::size_t i) const
{
    CMoGPix m;
    const MoGPixState s = state(i);
    m.setState(s);
    m.params = m_params;
    paramsOf(i, m.params);
    gather(i, kMaxColourComponents, s.frame, m.components.data());
    return m;
}

void CMoGPixGrid::setModel(std::size_t i, const CMoGPix& m)
{
    const MoGPixState s = m.state();
    store(s, i);
    Cell& c = m_cells.data()[i];
    c.sigma = m.params.structure.sigma;
    c.aR = m.params.shadow.aR;
    c.aB = m.params.shadow.aB;
    c.sigmaScale = m.params.shadow.sigma_scale;
    c.durationAverage = m.params.durationAverage;
    scatter(i, kMaxColourComponents, s.frame, m.components.data());
}
