/*
 * Writes integer matrices as text and reads them back, and turns a background model into such a
 * matrix. The public savers and loaders are thin fronts for one writer and one reader, in which a
 * null timestamp pointer selects the form without a time stamp. A file must therefore be loaded in
 * the form it was saved in. The background image goes through neither of them and stays in memory.
 */
#include "DepthImageFile.h"

#include "LabelReader.h"

#include <fstream>

namespace {

bool write(const std::string& path, const TOMatrix<int>& m, const std::uint64_t* timestamp, std::string& error)
{
    // Checked before the file is opened, since opening truncates it: a refused matrix leaves an
    // earlier file intact.
    if (m.data.size() != static_cast<std::size_t>(std::max(m.width, 0)) * std::max(m.height, 0)) {
        error = path + ": the matrix of " + std::to_string(m.width) + " x " + std::to_string(m.height) + " holds " +
                std::to_string(m.data.size()) + " values";
        return false;
    }
    std::ofstream out(path, std::ios::trunc);
    if (!out.is_open()) {
        error = path + ": cannot create the file";
        return false;
    }
    out << "width: " << m.width << " height: " << m.height;
    if (timestamp)
        out << "\n timestamp: " << *timestamp;
    const int* v = m.data.data();
    for (int r = 0; r < m.height; ++r) {
        out << '\n';
        for (int c = 0; c < m.width; ++c)
            out << *v++ << ' ';
    }
    // Output is buffered, so a full disk may show only once it is flushed; testing the stream
    // earlier could report success too soon.
    out.flush();
    if (!out) {
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

bool read(const std::string& path, TOMatrix<int>& m, std::uint64_t* timestamp, std::string& error)
{
    LabelReader in(path);
    int w = 0, h = 0;
    unsigned long long t = 0;
    bool ok = in.label("width:") && in.value(w) && in.label("height:") && in.value(h);
    if (ok && timestamp)
        ok = in.label("timestamp:") && in.value(t);
    // Both sizes must be positive before their product is used: 640 x 480 gives 307200 values,
    // hence at least 614400 characters of text.
    if (ok && (w <= 0 || h <= 0))
        ok = in.fail("image size " + std::to_string(w) + " x " + std::to_string(h) + " is not positive");
    // Every value takes at least one digit and one separator.
    ok = ok && in.fits(static_cast<long long>(w) * h, 2, "depth values");
    // Filled apart and moved into the caller's matrix only after the last value is read, so a
    // failure halfway changes nothing there.
    TOMatrix<int> read;
    if (ok) {
        read.init(w, h, 0);
        for (std::size_t k = 0; ok && k < read.data.size(); ++k)
            ok = in.value(read.data[k]);
    }
    if (!ok) {
        error = in.error();
        return false;
    }
    m = std::move(read);
    if (timestamp)
        *timestamp = t;
    return true;
}

} // namespace

bool saveDepthImage(const std::string& path, const TOMatrix<int>& m, std::uint64_t timestamp, std::string& error)
{
    return write(path, m, &timestamp, error);
}

bool saveDepth(const std::string& path, const TOMatrix<int>& m, std::string& error)
{
    return write(path, m, nullptr, error);
}

bool saveObjResults(const std::string& path, const TOMatrix<int>& m, std::string& error)
{
    return write(path, m, nullptr, error);
}

bool loadDepthImg(const std::string& path, TOMatrix<int>& m, std::uint64_t& timestamp, std::string& error)
{
    return read(path, m, &timestamp, error);
}

bool loadDepthImg(const std::string& path, TOMatrix<int>& m, std::string& error)
{
    return read(path, m, nullptr, error);
}

void getBgImg(const DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& model, TOMatrix<int>& m)
{
    m.init(model.modelWidth(), model.modelHeight(), 0);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            // The cast drops the fraction: 1999.7 is stored as 1999.
            float d = 0;
            model.getBgDepth(x, y, d);
            m.set(x, y, static_cast<int>(d));
        }
}
