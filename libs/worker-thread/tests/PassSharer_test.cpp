/*
 * Runs share() repeatedly on one PassSharer over varied sizes and failing items, counting the
 * visits to each item to show that only a failed piece is left undone and its error is rethrown.
 */
#include "PassSharer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

TEST(PassSharer, PiecesCoverEveryItemOnceAndErrorsReachTheCaller)
{
    // One kept thread serves every case in turn, whether it took pieces of
    // the case before or the caller did them all.
    struct Case
    {
        std::size_t n, piece;
        std::size_t throwAt; // the item whose piece fails, n for none
    } cases[] = {{0, 64, 0},     {1, 64, 1},         {100, 64, 100}, {1000, 64, 1000}, {1000, 0, 1000},
                 {4096, 256, 4096}, {1000, 64, 500}, {1000, 64, 0},  {1000, 1000, 1000}, {1001, 1000, 1001}};
    PassSharer halves;
    for (int round = 0; round < 20; ++round)
        for (const Case& c : cases) {
            // Atomic because the kept thread and the caller both count into it.
            std::vector<std::atomic<int>> done(c.n);
            std::string error;
            try {
                halves.share(c.n, c.piece, [&](std::size_t first, std::size_t count) {
                    // Thrown before any counting, so a failed piece leaves all its items at 0.
                    if (c.throwAt >= first && c.throwAt < first + count)
                        throw std::runtime_error("piece");
                    for (std::size_t i = first; i < first + count; ++i)
                        ++done[i];
                });
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            // share() also raises a piece of 0 to 1.
            const std::size_t piece = std::max<std::size_t>(c.piece, 1);
            for (std::size_t i = 0; i < c.n; ++i) {
                // With 1000 items by 64 failing at 500, 500 / 64 is 7, so items 448 to 511 stay at
                // 0.
                const bool failed = c.throwAt < c.n && i / piece == c.throwAt / piece;
                ASSERT_EQ(done[i], failed ? 0 : 1) << "item " << i << " of " << c.n << " by " << c.piece;
            }
            EXPECT_EQ(error, c.throwAt < c.n ? "piece" : "") << c.n << " by " << c.piece;
        }
}
