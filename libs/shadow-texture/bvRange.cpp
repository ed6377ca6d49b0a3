/*
 * Finds the longest run of a value on a circular sequence by searching a doubled copy as a plain
 * one. detectRange yields one run at a time, findLongestRangeNoLoop keeps the longest, and
 * convertValue folds its indices back onto the original. The remaining functions are independent
 * helpers for scores, rectangle overlap and empty input.
 */
#include "bvRange.h"

#include <cmath>

bool detectRange(const std::vector<int>& values, int maxGap, int value, int& start, int& end)
{
    const int n = static_cast<int>(values.size());
    const int half = n / 2;
    const int s = start < 0 ? 0 : start;
    if (s >= half || s >= n)
        return false;
    int first = -1, last = -1;
    for (int i = s; i < n; ++i) {
        if (values[static_cast<std::size_t>(i)] == value) {
            last = i;
            if (first == -1) {
                // In a doubled sequence, a run starting in the second half repeats one from the
                // first, so the search ends here. The run itself may extend past the middle.
                if (i >= half)
                    return false;
                first = i;
            }
        } else if (last >= s && i - last > maxGap) {
            break;
        }
    }
    if (first == -1)
        return false;
    start = first;
    end = last;
    return true;
}

void findLongestRangeNoLoop(const std::vector<int>& values, int maxGap, int value, int& start, int& end)
{
    start = end = -1;
    int best = -1;
    int s = 0;
    int a = 0, b = 0;
    for (;;) {
        a = s;
        if (!detectRange(values, maxGap, value, a, b))
            break;
        if (b - a + 1 > best) {
            best = b - a + 1;
            start = a;
            end = b;
        }
        s = b + 1;
    }
}

void duplicate(const std::vector<int>& src, std::vector<int>& dst)
{
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n; ++i) {
        // at() throws when `dst` is too short instead of writing past its end.
        dst.at(i) = src[i];
        dst.at(i + n) = src[i];
    }
}

void convertValue(int n, int& start, int& end, std::list<int>& out)
{
    if (start < 0 && end < 0)
        return;
    if (end < n) {
        for (int i = start; i <= end; ++i)
            out.push_back(i);
    } else if (start <= end - n) {
        for (int i = 0; i < n; ++i)
            out.push_back(i);
    } else {
        for (int i = 0; i <= end - n; ++i)
            out.push_back(i);
        for (int i = start; i < n; ++i)
            out.push_back(i);
    }
}

void findLongestRange(const std::vector<int>& values, int maxGap, int value, std::list<int>& out)
{
    const int n = static_cast<int>(values.size());
    std::vector<int> doubled(2 * values.size(), 0);
    duplicate(values, doubled);
    int s = -1, e = -1;
    findLongestRangeNoLoop(doubled, maxGap, value, s, e);
    out.clear();
    convertValue(n, s, e, out);
}

float computeExponentialScore(float mean, float sigma, float x)
{
    const float num = -((x - mean) * (x - mean));
    const float den = (sigma + sigma) * sigma;
    // A zero sigma would divide by zero; the score becomes an exact match test.
    if (den == 0.0f)
        return x == mean ? 1.0f : 0.0f;
    return static_cast<float>(std::exp(static_cast<double>(num / den)));
}

float computeSimpleScore(float centre, float inner, float outer, float innerScore, float middleScore,
                         float outerScore, float x)
{
    // Bounds are strict, so an edge value falls to the next band: with centre 10, inner 2 and
    // outer 5, x = 12 scores middle and x = 15 outer.
    if (centre - inner < x && x < centre + inner)
        return innerScore;
    if (centre - outer < x && x < centre + outer)
        return middleScore;
    return outerScore;
}

bool hasIntersection(const Rect& a, const Rect& b, Rect& out)
{
    out.xTop = std::max(a.xTop, b.xTop);
    out.yTop = std::max(a.yTop, b.yTop);
    out.xBottom = std::min(a.xBottom, b.xBottom);
    out.yBottom = std::min(a.yBottom, b.yBottom);
    return out.xTop < out.xBottom && out.yTop < out.yBottom;
}

bool isEmptyFile(std::istream& in)
{
    return in.peek() == std::char_traits<char>::eof();
}
