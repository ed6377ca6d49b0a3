#pragma once

// The per-frame passes of a model grid (classification, learning) on the
// caller's thread alone or shared with one thread kept for the object's life
// (PassSharer): the cells in pieces that the two take in turn. Each cell's
// pass touches that cell's model only, so the masks and models do not depend
// on the thread count or the pieces.
//
// Thread count: 1 (or 0) the caller alone; 2 or more the caller and one kept
// thread (two at most are used); below 0 the default, two, as for the depth
// background model. The kept thread starts with the first shared pass.
// Copies take the settings, not the thread: each object keeps its own.

#include "PassSharer.h"

#include <cstddef>
#include <memory>

class CellPasses
{
public:
    CellPasses() = default;
    CellPasses(const CellPasses& o) : m_threads(o.m_threads), m_piece(o.m_piece) {}
    CellPasses& operator=(const CellPasses& o)
    {
        m_threads = o.m_threads;
        m_piece = o.m_piece;
        return *this;
    }

    // `piece`: the cells a thread takes at a time, 0 for the default (a
    // sixteenth of the pass in whole cache lines of the mask).
    void setThreads(int threads, std::size_t piece = 0)
    {
        m_threads = threads < 0 ? kDefaultThreads : threads;
        m_piece = piece;
    }

    // part(first, count) over the cells [0, n); returns when every cell is
    // done. An error of a piece reaches the caller (the caller's own first,
    // else the kept thread's), the other pieces done.
    template <class Part>
    void run(std::size_t n, Part part)
    {
        if (m_threads < 2) {
            if (n > 0)
                part(std::size_t(0), n);
            return;
        }
        if (!m_sharer)
            m_sharer = std::make_unique<PassSharer>();
        m_sharer->share(n, m_piece > 0 ? m_piece : defaultPiece(n), part);
    }

private:
    static constexpr int kDefaultThreads = 2;

    // Whole cache lines of the int mask: 16 cells in 64 bytes.
    static std::size_t defaultPiece(std::size_t n) { return PassSharer::sixteenth(n, 16); }

    int m_threads = kDefaultThreads;
    std::size_t m_piece = 0;
    std::unique_ptr<PassSharer> m_sharer; // made by the first shared pass
};
