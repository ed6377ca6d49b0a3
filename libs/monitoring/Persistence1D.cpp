#include "monitoring/Persistence1D.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace p1d
{

bool Persistence1D::RunPersistence(const std::vector<float>& data)
{
    m_pairs.clear();
    const int n = static_cast<int>(data.size());
    for (float v : data)
        if (std::isnan(v))
            return false;

    // Sweep order: ascending value, ties by ascending index.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return data[a] < data[b] || (data[a] == data[b] && a < b);
    });

    // Union-find over the swept indices; each root keeps its basin's minimum.
    std::vector<int> parent(n, -1); // -1: not swept yet
    std::vector<int> basinMin(n, -1);
    auto find = [&](int i) {
        int root = i;
        while (parent[root] != root)
            root = parent[root];
        while (parent[i] != root)
        {
            const int next = parent[i];
            parent[i] = root;
            i = next;
        }
        return root;
    };
    // True when the minimum at a lies below the minimum at b in sweep order.
    auto lower = [&](int a, int b) { return data[a] < data[b] || (data[a] == data[b] && a < b); };

    for (int i : order)
    {
        parent[i] = i;
        basinMin[i] = i;
        const bool left = i > 0 && parent[i - 1] != -1;
        const bool right = i + 1 < n && parent[i + 1] != -1;
        if (left && right)
        {
            // A local maximum: the younger of the two basins ends here.
            const int l = find(i - 1);
            const int r = find(i + 1);
            const int elder = lower(basinMin[l], basinMin[r]) ? l : r;
            const int younger = elder == l ? r : l;
            m_pairs.push_back({basinMin[younger], i, data[i] - data[basinMin[younger]]});
            parent[younger] = elder;
            parent[i] = elder;
        }
        else if (left)
            parent[i] = find(i - 1);
        else if (right)
            parent[i] = find(i + 1);
        // With no swept neighbour, i is a local minimum and starts a basin.
    }
    return true;
}

void Persistence1D::GetExtremaIndices(std::vector<int>& minIndices, std::vector<int>& maxIndices,
                                      float threshold) const
{
    minIndices.clear();
    maxIndices.clear();
    for (const TPairedExtrema& pair : m_pairs)
    {
        if (pair.Persistence >= threshold)
        {
            minIndices.push_back(pair.MinIndex);
            maxIndices.push_back(pair.MaxIndex);
        }
    }
    std::sort(minIndices.begin(), minIndices.end());
    std::sort(maxIndices.begin(), maxIndices.end());
}

} // namespace p1d
