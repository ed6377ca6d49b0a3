/*
 * Decides whether pixels look like shadow, background or object by comparing local texture and
 * colour. The two verifiers answer the same question for different masks: one compares image and
 * background over shadow neighbours, the other looks at the background alone. Separate helpers
 * build and compare 8-bit neighbour patterns, find strong vertical edges and fill the mask between
 * them, and load stored pixel records from text.
 */
#include "bvTexture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// getPix leaves its output alone outside the image, so such a position yields a default Pix.
Pix pixelAt(const CIntImg& img, int c, int r)
{
    Pix p;
    img.getPix(c, r, p);
    return p;
}

int truncated(float v) { return static_cast<int>(v); }

} // namespace

// Two differences on opposite sides of a pixel are smooth unless they share a sign: (5, -3)
// passes, (5, 3) fails, and (1, 40) passes because magnitudes below 2 count as zero.
bool checkSmooth(int a, int b)
{
    // 255 is the filler isTextureSmooth gives table cells without a usable neighbour; a pair with
    // such a cell cannot fail.
    if (a == 255 || b == 255)
        return true;
    if (std::abs(a) < 2)
        a = 0;
    if (std::abs(b) < 2)
        return true;
    // Widened so that the product of two large values cannot overflow int.
    return static_cast<long long>(a) * b <= 0;
}

bool checkSmooth(const Pix& p, const Pix& q)
{
    return checkSmooth(truncated(p.r), truncated(q.r)) && checkSmooth(truncated(p.g), truncated(q.g)) &&
           checkSmooth(truncated(p.b), truncated(q.b));
}

bool isHomogeneous(TOMatrix<Pix>& t)
{
    // Each entry is column and row of one cell, then column and row of the other: {0, 1, 2, 1}
    // compares the left and right neighbours.
    static const int pairs[4][4] = {{0, 0, 1, 1}, {0, 1, 2, 1}, {0, 2, 2, 0}, {1, 2, 1, 0}};
    for (const auto& p : pairs)
        if (!checkSmooth(t.get(p[0], p[1]), t.get(p[2], p[3])))
            return false;
    return true;
}

bool ShadowTextureVerifier::isTextureSmooth(int c, int r, TOMatrix<int>& mask, TOMatrix<Pix>& background,
                                            CIntImg& image, int threshold)
{
    const Pix bc = background.get(c, r);
    const Pix ic = pixelAt(image, c, r);
    // Called for every shadow candidate of a frame: the table is kept from
    // call to call instead of being allocated each time.
    thread_local TOMatrix<Pix> table;
    // The table outlives the call, so it must be refilled or cells skipped this time would keep
    // the previous pixel's differences.
    table.init(3, 3, Pix(255, 255, 255));
    for (int y = r - 1; y <= r + 1; ++y) {
        for (int x = c - 1; x <= c + 1; ++x) {
            if (!mask.contains(x, y) || mask.get(x, y) != 0 || !background.contains(x, y))
                continue;
            const Pix b = background.get(x, y);
            const Pix i = pixelAt(image, x, y);
            Pix d;
            for (int k = 0; k < 3; ++k) {
                // Zero when image and background scale alike between centre and neighbour, as
                // under an even shadow. With bc = 100, ic = 50, b = 80, a neighbour i = 40 gives
                // 0, while i = 50 gives -1000 / 81, about -12.3. The added 1 keeps a black
                // background from dividing by zero.
                d[k] = (ic[k] * b[k] - bc[k] * i[k]) / (1.0f + b[k]);
                if (std::fabs(d[k]) > static_cast<float>(threshold))
                    return false;
            }
            table.set(x - c + 1, y - r + 1, d);
        }
    }
    return isHomogeneous(table);
}

bool BackgroundTextureVerifier::isTextureSmooth(int c, int r, TOMatrix<int>& mask, TOMatrix<Pix>& background,
                                                CIntImg& /*image*/, int threshold)
{
    const Pix bc = background.get(c, r);
    int count = 0;
    for (int y = r - 1; y <= r; ++y) {
        for (int x = c - 1; x <= c; ++x) {
            if (!mask.contains(x, y) || mask.get(x, y) != 2 || !background.contains(x, y))
                continue;
            const Pix b = background.get(x, y);
            bool close = true;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(b[k] - bc[k]) > static_cast<float>(threshold))
                    close = false;
            if (close)
                ++count;
        }
    }
    // The block is the pixel with its left, upper and upper-left neighbours, and at least three of
    // the four must match. In the first row or column at most two lie inside the mask, so the
    // answer there is false.
    return count > 2;
}

void getDiff(Pix& a, Pix& b, Pix& out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = std::fabs(a[k] - b[k]);
}

void getLbpValue(Pix& centre, Pix& neighbour, int& bit)
{
    const float sc = centre.r + centre.g + centre.b;
    const float sn = neighbour.r + neighbour.g + neighbour.b;
    // The neighbour's channel sum must exceed the centre's by at least 10: for a centre of 300,
    // 309 gives 0 and 310 gives 1.
    bit = truncated(sc) < truncated(sn) - 9 ? 1 : 0;
}

void getNeighbour(CIntImg& img, int c, int r, std::vector<Pix>& out)
{
    out.clear();
    // Kept across the loop: a neighbour outside the image leaves it unchanged and repeats the
    // previous entry, so the list still has eight entries and the bit positions hold.
    Pix p;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0)
                continue;
            img.getPix(c + dx, r + dy, p);
            out.push_back(p);
        }
}

void getTexture(Pix& centre, std::vector<Pix>& neighbours, TextureElement& t)
{
    for (std::size_t k = 0; k < neighbours.size() && k < 8; ++k)
        getLbpValue(centre, neighbours[k], t.bits[k]);
}

void getTextureElement(CIntImg& img, int c, int r, TextureElement& t)
{
    // Here `t` is left as the caller passed it.
    if (c <= 0 || r <= 0)
        return;
    Pix centre = pixelAt(img, c, r);
    std::vector<Pix> neighbours;
    getNeighbour(img, c, r, neighbours);
    getTexture(centre, neighbours, t);
}

bool isSameTexture(TextureElement& a, TextureElement& b)
{
    int differing = 0;
    for (int k = 0; k < 8; ++k)
        if (a.bits[k] != b.bits[k])
            ++differing;
    // Up to two of the eight bits may differ.
    return differing <= 2;
}

bool isSameDiffTotal(Pix a, Pix b)
{
    for (int k = 0; k < 3; ++k)
        if (truncated(std::fabs(a[k] - b[k])) > 40)
            return false;
    return true;
}

bool isSameDiffMax(Pix& a, Pix& b)
{
    for (int k = 0; k < 3; ++k)
        if (truncated(std::fabs(a[k] - b[k])) > 10)
            return false;
    return true;
}

bool isDarker(Pix& p) { return p.r > 0 && p.g > 0 && p.b > 0; }

void rgb2yuv(Pix& /*in*/, Pix& /*out*/) {}
void yuv2rgb(Pix& /*in*/, Pix& /*out*/) {}

// In each channel `b` must reach 230 and be at least 70 above `a`; one weak channel rejects the
// pair.
bool isStrongContrast(Pix& a, Pix& b)
{
    for (int k = 0; k < 3; ++k)
        if (!(b[k] >= 230.0f && b[k] - a[k] >= 70.0f))
            return false;
    return true;
}

bool isLeftEdge(Pos p, CIntImg& img, TOMatrix<int>& /*mask*/)
{
    Pix a = pixelAt(img, p.x, p.y);
    Pix b = pixelAt(img, p.x - 3, p.y);
    return isStrongContrast(a, b);
}

bool isRightEdge(Pos p, CIntImg& img, TOMatrix<int>& /*mask*/)
{
    Pix a = pixelAt(img, p.x, p.y);
    Pix b = pixelAt(img, p.x + 3, p.y);
    return isStrongContrast(a, b);
}

bool isEdgePoint(Pos p, CIntImg& img, TOMatrix<int>& mask, EdgeType& type)
{
    if (p.x <= 3 || p.x == img.width - 3 || p.y == 0 || p.y == img.height - 1)
        return false;
    // The left test goes first, so a point bright on both sides is reported as LeftEdge. `type` is
    // not written when neither matches.
    if (isLeftEdge(p, img, mask)) {
        type = LeftEdge;
        return true;
    }
    if (isRightEdge(p, img, mask)) {
        type = RightEdge;
        return true;
    }
    return false;
}

// One step of a horizontal walk: marks (c, r) as foreground, spreads to the cell `step` columns
// away if the colours differ by less than 10 per channel, and reports through `out` whether that
// cell is now foreground. Background is not overwritten.
void process(int c, int r, int step, CIntImg& img, TOMatrix<int>& mask, bool& out)
{
    const int c2 = c + step;
    if (!mask.contains(c, r) || !mask.contains(c2, r)) {
        out = false;
        return;
    }
    mask.set(c, r, 1);
    if (mask.get(c2, r) == 2) {
        out = false;
        return;
    }
    const Pix a = pixelAt(img, c, r);
    const Pix b = pixelAt(img, c2, r);
    bool close = true;
    for (int k = 0; k < 3; ++k)
        if (!(std::fabs(a[k] - b[k]) < 10.0f))
            close = false;
    if (close)
        mask.set(c2, r, 1);
    out = mask.get(c2, r) == 1;
}

bool findRightEdge(Pos& p, CIntImg& img, TOMatrix<int>& mask, int& x)
{
    // The bound keeps the pixel three columns to the right, which isRightEdge reads, inside the
    // image.
    for (int col = p.x + 1; col < img.width - 4; ++col) {
        if (!mask.contains(col, p.y))
            return false;
        const int m = mask.get(col, p.y);
        // Shadow or background between the two edges means they do not enclose one object on this
        // row.
        if (m == 0 || m == 2)
            return false;
        if (isRightEdge(Pos(col, p.y), img, mask)) {
            x = col;
            return true;
        }
    }
    return false;
}

void findObjectPointFromEdge(Pos p, CIntImg& img, EdgeType type, TOMatrix<int>& mask)
{
    if (type == RightEdge)
        return;
    int x = 0;
    if (!findRightEdge(p, img, mask, x))
        return;
    // Fills from the left edge up to, but not including, the right edge column.
    for (int col = p.x; col < x; ++col)
        if (mask.contains(col, p.y))
            mask.set(col, p.y, 1);
}

void convertStrongShadow(std::list<Pos>& positions, TOMatrix<int>& mask)
{
    for (const Pos& p : positions)
        if (mask.contains(p.x, p.y) && mask.get(p.x, p.y) == 3)
            mask.set(p.x, p.y, 0);
}

int chromaticityKimDistance(Pix& a, Pix& b)
{
    const float dot = a.r * b.r + a.g * b.g + a.b * b.b;
    const float na = a.r * a.r + a.g * a.g + a.b * a.b;
    const float nb = b.r * b.r + b.g * b.g + b.b * b.b;
    // Squared distance from `a` to the line through the origin and `b`, so brightness along `b`
    // does not count. For a = (3, 4, 0) and b = (1, 0, 0) it is 25 - 9 / 1 = 16, and the result is
    // 4. A black `b` gives no line, so the length of `a` is used.
    float v = nb == 0.0f ? na : na - dot * dot / nb;
    // Rounding can push nearly parallel colours slightly below zero, where the square root would
    // be NaN.
    if (!(v > 0.0f))
        v = 0.0f;
    return static_cast<int>(std::sqrt(static_cast<double>(v)));
}

bool loadPixWithTextureElement(std::istream& in, PixWithTexture& rec)
{
    PixWithTexture r;
    if (!(in >> r.pix.r >> r.pix.g >> r.pix.b))
        return false;
    for (int& bit : r.texture.bits)
        if (!(in >> bit))
            return false;
    // Assigned after the last read, so a record cut short leaves `rec` unchanged.
    rec = r;
    return true;
}

bool loadPixWithTexture(const char* path, std::list<PixWithTexture>& out)
{
    std::ifstream in(path ? path : "");
    out.clear();
    long long length = -1;
    if (in.is_open()) {
        in.seekg(0, std::ios::end);
        length = static_cast<long long>(in.tellg());
        in.seekg(0, std::ios::beg);
    }
    std::cout << "\nFile length: " << length;
    if (!in.is_open())
        return false;
    PixWithTexture rec;
    // Stops at the last byte so that a final newline does not start another read: in a 40-byte
    // file ending in one, the position after the last record is 39, which is not below 39.
    while (!in.eof() && static_cast<long long>(in.tellg()) < length - 1) {
        // A malformed record ends the loading, but the records before it are kept and the result
        // is still true.
        if (!loadPixWithTextureElement(in, rec))
            break;
        out.push_back(rec);
    }
    return true;
}
