#include "HungarianAlgorithm.h"

#include <algorithm>
#include <cmath>

int HungarianAlgorithm::hungarian(const CostMatrix& input)
{
    // A short row or a value that is not finite would stall the label
    // steps: such cells score nothing.
    const int n = static_cast<int>(input.size());
    CostMatrix cost(n, std::vector<double>(n, 0.0));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n && y < static_cast<int>(input[x].size()); ++y)
            if (std::isfinite(input[x][y]))
                cost[x][y] = input[x][y];

    matrixSize = n;
    matchCount = 0.0;
    matchOfX.assign(n, -1);
    matchOfY.assign(n, -1);
    init_labels(cost);
    augment(cost);

    double sum = 0.0;
    for (int x = 0; x < n; ++x) {
        const int y = matchOfX[x];
        if (y < 0 || !(cost[x][y] > 0.0))
            continue;
        sum += cost[x][y];
        assignment.emplace_back(x, y);
    }
    return static_cast<int>(sum);
}

void HungarianAlgorithm::init_labels(const CostMatrix& cost)
{
    const int n = matrixSize;
    labelX.assign(n, 0.0);
    labelY.assign(n, 0.0);
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (cost[x][y] > labelX[x])
                labelX[x] = cost[x][y];
}

void HungarianAlgorithm::add_to_tree(int x, int previous, const CostMatrix& cost)
{
    inTreeX[x] = true;
    previousX[x] = previous;
    for (int y = 0; y < matrixSize; ++y) {
        const double v = labelX[x] + labelY[y] - cost[x][y];
        if (v < slack[y]) {
            slack[y] = v;
            slackX[y] = x;
        }
    }
}

void HungarianAlgorithm::update_labels()
{
    const int n = matrixSize;
    double delta = startingLabelStep;
    for (int y = 0; y < n; ++y)
        if (!inTreeY[y])
            delta = std::min(delta, slack[y]);
    for (int x = 0; x < n; ++x)
        if (inTreeX[x])
            labelX[x] -= delta;
    for (int y = 0; y < n; ++y) {
        if (inTreeY[y])
            labelY[y] += delta;
        else
            slack[y] -= delta;
    }
}

void HungarianAlgorithm::augment(const CostMatrix& cost)
{
    const int n = matrixSize;
    slack.assign(n, 0.0);
    slackX.assign(n, 0);
    std::vector<int> queue;
    queue.reserve(n);
    // One augmentation per pass; each pass matches one more row.
    while (matchCount < n) {
        inTreeX.assign(n, false);
        inTreeY.assign(n, false);
        previousX.assign(n, -1);

        int root = 0;
        while (matchOfX[root] != -1)
            ++root;
        queue.assign(1, root);
        previousX[root] = -2;
        inTreeX[root] = true;
        for (int y = 0; y < n; ++y) {
            slack[y] = labelX[root] + labelY[y] - cost[root][y];
            slackX[y] = root;
        }

        int x = -1;
        int y = -1;
        bool found = false;
        size_t read = 0;
        while (!found) {
            while (read < queue.size() && !found) {
                x = queue[read++];
                for (y = 0; y < n; ++y) {
                    if (cost[x][y] != labelX[x] + labelY[y] || inTreeY[y])
                        continue;
                    if (matchOfY[y] == -1) {
                        found = true;
                        break;
                    }
                    inTreeY[y] = true;
                    queue.push_back(matchOfY[y]);
                    add_to_tree(matchOfY[y], x, cost);
                }
            }
            if (found)
                break;

            update_labels();
            queue.clear();
            read = 0;
            for (y = 0; y < n; ++y) {
                if (inTreeY[y] || slack[y] != 0.0)
                    continue;
                if (matchOfY[y] == -1) {
                    x = slackX[y];
                    found = true;
                    break;
                }
                inTreeY[y] = true;
                if (!inTreeX[matchOfY[y]]) {
                    queue.push_back(matchOfY[y]);
                    add_to_tree(matchOfY[y], slackX[y], cost);
                }
            }
        }

        matchCount += 1.0;
        for (int cx = x, cy = y, ty; cx != -2; cx = previousX[cx], cy = ty) {
            ty = matchOfX[cx];
            matchOfY[cy] = cx;
            matchOfX[cx] = cy;
        }
    }
}
