/*
 * Gives the float image its sizing, filling and bounds-checked pixel access, and the small records
 * their text forms. Pixels lie row by row, so (c, r) sits at c + r * width, and the size fields
 * must change together with the buffer. The loaders chain label and value reads with &&, so the
 * first mismatch ends a load with false.
 */
#include "bvCommon.h"

#include <algorithm>
#include <cmath>
#include <ostream>

void CIntImg::initImg(int w, int h)
{
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    std::fill(pixels.begin(), pixels.end(), Pix());
    width = w;
    height = h;
}

void CIntImg::clearImg(int value)
{
    const float v = static_cast<float>(value);
    std::fill(pixels.begin(), pixels.end(), Pix(v, v, v));
}

int CIntImg::getPix(int c, int r, Pix& out) const
{
    // On a miss `out` keeps its old value, so whatever the caller put there serves as the
    // fallback.
    if (!isValidIndex(c, r))
        return -1;
    out = pixels[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * width];
    return 1;
}

int CIntImg::setPix(int c, int r, const Pix& p)
{
    if (!isValidIndex(c, r))
        return -1;
    pixels[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * width] = p;
    return 1;
}

void CIntImg::copy(const CIntImg& other)
{
    if (&other == this)
        return;
    width = other.width;
    height = other.height;
    pixels = other.pixels;
}

bool GaussianParams::load(LabelReader& in)
{
    return in.label("mu:") && in.value(mu) && in.label("std:") && in.value(std) && in.label("cutoffThreshold:") &&
           in.value(cutoffThreshold);
}

// The distance from the mean, in units of std, is capped at cutoffThreshold, so an outlier costs a
// bounded amount. With mu 100, std 10 and cutoff 3, x = 120 gives d = 2 and -2, while x = 200
// gives d = 3 and -4.5.
float GaussianParams::computeLogLikelihood(float x) const
{
    float d;
    // Avoids dividing by zero: a value off the mean then counts as lying at the cutoff.
    if (std == 0.0f)
        d = (x == mu) ? 0.0f : cutoffThreshold;
    else
        d = std::min(cutoffThreshold, std::fabs((x - mu) / std));
    return -0.5f * d * d;
}

bool isInsideRect(int x, int y, const Rect& rect)
{
    return rect.xTop < x && x < rect.xBottom && rect.yTop < y && y < rect.yBottom;
}

void getNormalizedColor(int r, int g, int b, int& nr, int& ng)
{
    const int s = r + g + b;
    if (s > 1) {
        nr = 100 * r / s;
        ng = 100 * g / s;
    } else {
        nr = 100 * r;
        ng = 100 * g;
    }
}

void saveRect(const Rect& rect, std::ostream& out)
{
    out << "\nxTop: " << rect.xTop << "\nyTop: " << rect.yTop << "\nxBottom: " << rect.xBottom
        << "\nyBottom: " << rect.yBottom;
}

bool loadRect(LabelReader& in, Rect& rect)
{
    // Read into a local first, so a failed load leaves the caller's rectangle unchanged.
    Rect r;
    if (!(in.label("xTop:") && in.value(r.xTop) && in.label("yTop:") && in.value(r.yTop) && in.label("xBottom:") &&
          in.value(r.xBottom) && in.label("yBottom:") && in.value(r.yBottom)))
        return false;
    rect = r;
    return true;
}

void saveBorder(const std::vector<Pos>& border, std::ostream& out)
{
    out << "\nBorder_length: " << border.size();
    for (const Pos& p : border)
        out << "\n x: " << p.x << ' ' << " y: " << p.y;
}

void WritePixParam(std::ostream& out, const Pix& pix, const char* label)
{
    out << std::endl << (label ? label : "") << pix.r << ' ' << pix.g << ' ' << pix.b;
}

bool ReadPixParam(LabelReader& in, Pix& pix, const char* label)
{
    Pix p;
    if (!(in.label(label) && in.value(p.r) && in.value(p.g) && in.value(p.b)))
        return false;
    pix = p;
    return true;
}
