#pragma once

// The colour pixel models of a segmentation grid, each one behaving as a
// CMoGPix, laid out for the per-frame passes and for the copies that store
// and take up whole backgrounds:
//   - one 64-byte record per cell with its bookkeeping and the parameters a
//     model changes on its own (setParam); the others are the grid's, as
//     every model of a grid is made with the same;
//   - the components by rank: the first components of all cells, one after
//     the other, then all second ones, and so on. A frame reads a cell's
//     record and its first component (further ones only while a cell
//     flickers or sees something pass), and a copy of the grid copies the
//     records, the first components and the other components in use, no
//     more. Ranks that no cell has reached take no memory.
// A component's age (lastAccessedTime) is kept as the update count at which
// it was last matched, so that an update touches only the components it
// changes instead of ageing all of them.
//
// Copying a grid into one of the same size reuses that grid's storage: a
// stored background takes its memory once.

#include "CMoGPix.h"
#include "ZeroedArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>

class CMoGPixGrid
{
public:
    CMoGPixGrid() = default;
    CMoGPixGrid(const CMoGPixGrid& o);
    CMoGPixGrid& operator=(const CMoGPixGrid& o);
    CMoGPixGrid(CMoGPixGrid&&) = default;
    CMoGPixGrid& operator=(CMoGPixGrid&&) = default;

    // A copy in two steps, so that the cells can be copied in pieces (on
    // several threads): the size (fresh storage when it differs) and the
    // grid's parameters of `o`; then cells [first, first + count) of `o`,
    // cut at the grid's end. Both steps over all cells make a copy as the
    // assignment does.
    void copyShape(const CMoGPixGrid& o);
    void copyRange(const CMoGPixGrid& o, std::size_t first, std::size_t count);

    // n fresh models, each as a CMoGPix given init(params). Or in two
    // steps, as a copy: storage for n models of `params`; then cells
    // [first, first + count) made fresh (cut at the grid's end), the memory
    // of their records and first components taken from the system.
    void init(std::size_t n, const MoGParams& params);
    void initShape(std::size_t n, const MoGParams& params);
    void initRange(std::size_t first, std::size_t count);
    std::size_t size() const { return m_n; }

    // Storage for a copy of a grid of n cells, to be copied into later; and
    // the memory of cells [from, to) of it taken from the system now (their
    // first four components included), so that the copy itself finds it
    // ready.
    void reserve(std::size_t n);
    void prepare(std::size_t from, std::size_t to);

    // Classifies the colour of every cell whose area value is 1 into `mask`
    // (0 shadow or highlight, 1 foreground, 2 background; 2 outside the
    // area); a shadow cell's background colour goes to `bgColours`.
    void classify(const Pix* colours, const int* area, int* mask, Pix* bgColours);
    // The first `count` cells (at most all) by their codes: 0 learn, 2
    // integrate, 3 quick update, 4 reset, others nothing; every one learns
    // when `codes` is null.
    void update(const int* codes, std::size_t count);
    // The same passes over cells [first, first + count) only (cut at the
    // grid's end); the arrays are those of the whole grid. A cell's pass
    // reads and writes that cell's model alone, so passes over disjoint
    // ranges may run at once on different threads, and any division of the
    // cells gives the same masks and models as one pass over all of them.
    void classifyRange(std::size_t first, std::size_t count, const Pix* colours, const int* area, int* mask,
                       Pix* bgColours);
    void updateRange(const int* codes, std::size_t first, std::size_t count);

    // One cell, as the operations of CMoGPix.
    void setBg(std::size_t i, const Pix& colour);
    bool setParam(std::size_t i, const GenericParam<float>& p);
    // The same for cells [x0, x1] x [y0, y1] of a grid `width` cells wide.
    bool setParam(const GenericParam<float>& p, int x0, int x1, int y0, int y1, int width);
    void getParameterValues(std::size_t i, std::list<GenericParam<float>>& values) const;
    // The mean of the cell's first component.
    Pix firstMean(std::size_t i) const { return m_first.data()[i].mu; }

    // A copy of the model of cell i; and cell i becoming a copy of `m`, whose
    // parameters other than those setParam changes must be the grid's.
    CMoGPix model(std::size_t i) const;
    void setModel(std::size_t i, const CMoGPix& m);

private:
    // Bookkeeping and own parameters of one cell.
    struct alignas(64) Cell
    {
        int frame;
        std::int8_t len;
        std::int8_t prevMatchIdx;
        std::int8_t lostMatchIdx;
        Pix curPix;
        Pix prevBgPixValue;
        Pix sigma; // structure.sigma
        float aR;
        float aB;
        float sigmaScale;
        int durationAverage;
    };
    // Component `rank` of cell i, its lastAccessedTime holding the update
    // count of its last match.
    MoGComponent& comp(int rank, std::size_t i)
    {
        return rank == 0 ? m_first.data()[i] : m_others.data()[static_cast<std::size_t>(rank - 1) * m_n + i];
    }
    const MoGComponent& comp(int rank, std::size_t i) const
    {
        return rank == 0 ? m_first.data()[i] : m_others.data()[static_cast<std::size_t>(rank - 1) * m_n + i];
    }
    MoGPixState state(std::size_t i) const;
    void store(const MoGPixState& s, std::size_t i);
    // The parameters of cell i's model into `p`, which holds those of
    // another cell of the grid (or the grid's own).
    void paramsOf(std::size_t i, MoGParams& p) const;
    // Components [0, n) of cell i, their ages counted at update count `frame`.
    void gather(std::size_t i, int n, int frame, MoGComponent* out) const;
    void scatter(std::size_t i, int n, int frame, const MoGComponent* in);
    // The components an update step with `code` reads or writes.
    static int componentsFor(int code, const MoGPixState& s);
    // `comps`: room for kMaxColourComponents components, whatever they hold
    // (a step reads only those it gathered or wrote).
    void applyCode(int code, std::size_t i, MoGParams& p, MoGComponent* comps);
    void setParam(std::size_t i, ModelParam which, float value);
    // The update of a cell that learns a colour its first component matched
    // again, done on the spot; false (nothing done) for any other.
    bool learnAgain(int code, std::size_t i);
    // Fetches components [from, to) of cell i (beyond the first) ahead.
    void prefetch(std::size_t i, int from, int to) const;
    // How many of the cells [first, first + count) the grid has.
    std::size_t inGrid(std::size_t first, std::size_t count) const
    {
        return first < m_n ? std::min(count, m_n - first) : 0;
    }
    // Fetches ahead the record and first component of the cell a few places
    // after cell i of a pass that ends at `end`.
    void fetchAhead(std::size_t i, std::size_t end) const;
    // The clean-up of the components of cell i, due at its update count.
    void forgetOld(std::size_t i);

    std::size_t m_n = 0;
    MoGParams m_params; // those of every model but their own fields of Cell
    ZeroedArray<Cell> m_cells;
    ZeroedArray<MoGComponent> m_first;  // first components
    ZeroedArray<MoGComponent> m_others; // component k > 0 of cell i at (k - 1) * m_n + i
};
