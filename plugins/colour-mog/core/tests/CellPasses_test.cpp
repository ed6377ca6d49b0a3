/*
 * Runs one CellPasses object through a table of thread counts, piece sizes and failure points, and
 * checks how it splits a range of cells. The callback records the pieces it is handed and marks
 * the cells it finishes. After the pass the records are sorted and compared with the expected
 * tiling, the finished cells and the error that came out of run.
 */
#include "CellPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

TEST(CellPasses, PiecesCoverEveryCellOnceAndAFailedPiecesErrorReachesTheCaller)
{
    // One object through every case in turn (its kept thread, once started,
    // serves the cases after). The pieces handed out tile the cells without
    // overlap; a failed piece leaves its cells undone and its error reaches
    // the caller, the other pieces done.
    struct Case
    {
        int threads;
        std::size_t piece, n;
        std::size_t throwAt; // the cell whose piece fails, n for none
    } cases[] = {{1, 0, 1000, 1000}, {1, 0, 1000, 10},   {0, 64, 100, 100},  {2, 0, 1000, 1000}, {2, 0, 1000, 999},
                 {2, 1, 100, 50},    {2, 64, 0, 0},      {2, 64, 1000, 0},   {2, 5000, 1000, 3}, {-1, 0, 76800, 76800},
                 {3, 100, 1001, 1000}, {1, 0, 0, 0}};
    CellPasses passes;
    // Repeating the table makes ordinary passes follow failed ones on the same object, so an error
    // or piece left over from one pass would show up in the next.
    for (int round = 0; round < 5; ++round)
        for (const Case& c : cases) {
            passes.setThreads(c.threads, c.piece);
            std::mutex mutex;
            std::vector<std::pair<std::size_t, std::size_t>> pieces;
            std::vector<int> done(c.n, 0);
            std::vector<std::thread::id> by;
            std::string error;
            try {
                passes.run(c.n, [&](std::size_t first, std::size_t count) {
                    {
                        // The callback may run on several threads at once, so the shared vectors
                        // need the lock. done needs none as long as no two pieces share a cell.
                        std::lock_guard<std::mutex> lock(mutex);
                        pieces.emplace_back(first, count);
                        by.push_back(std::this_thread::get_id());
                    }
                    // Thrown after the piece is recorded but before any cell is marked, so a
                    // failed piece still counts in the tiling while all its cells stay 0.
                    if (c.throwAt >= first && c.throwAt < first + count)
                        throw std::runtime_error("piece");
                    for (std::size_t i = first; i < first + count; ++i)
                        ++done[i];
                });
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            const std::string what = std::to_string(c.threads) + " threads, pieces of " + std::to_string(c.piece) +
                                     ", " + std::to_string(c.n) + " cells";
            std::sort(pieces.begin(), pieces.end());
            std::size_t next = 0;
            for (const auto& p : pieces) {
                ASSERT_EQ(p.first, next) << what;
                ASSERT_GT(p.second, 0u) << what;
                next += p.second;
            }
            ASSERT_EQ(next, c.n) << what;
            // With 0 or 1 threads the piece size is ignored: 100 cells in pieces of 64 must still
            // arrive as one call on the calling thread. A negative count is not held to this.
            if (c.threads < 2 && c.threads >= 0) {
                EXPECT_LE(pieces.size(), 1u) << what << ": one pass over all";
                for (std::thread::id id : by)
                    EXPECT_EQ(id, std::this_thread::get_id()) << what;
            } else if (c.piece > 0) {
                // The last piece may be shorter: 1001 cells in pieces of 100 give ten full pieces
                // and one of a single cell, the one that fails.
                for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
                    ASSERT_EQ(pieces[k].second, c.piece) << what;
            }
            for (const auto& p : pieces) {
                const bool failed = c.throwAt >= p.first && c.throwAt < p.first + p.second;
                for (std::size_t i = p.first; i < p.first + p.second; ++i)
                    ASSERT_EQ(done[i], failed ? 0 : 1) << what << ": cell " << i;
            }
            EXPECT_EQ(error, c.throwAt < c.n ? "piece" : "") << what;
        }
}
