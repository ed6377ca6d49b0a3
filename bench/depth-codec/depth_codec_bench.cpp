// Encode and decode cost, size and depth error of the compressed depth frame
// format on synthetic 640 x 480 room frames, beside three lossless anchors run
// in the same process: 16-bit PNG (OpenCV), zlib on the raw frame, and RVL.

#include "rvl.h"
#include "synthetic_room.h"

#include "JpegFile.h"
#include "struct_read_write_depth.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times four depth formats on the same synthetic frames; each benchmark cycles through them and,
// apart from the colour one, hands a Quality to report() for its counters. The codec path goes
// through files: codecEncode() writes them, codecDecode() finds them by stemFor() and leaves the
// depth in the single record held by codec(), where compare() checks it against the source. PNG,
// zlib and RVL stay in memory. The decode benchmarks encode all frames before their timed loop, so
// each can run alone. main() silences descriptor 1 around the runs and removes the work folder
// last.
const int kWidth = 640, kHeight = 480, kPixels = kWidth * kHeight;
// The loops wrap with (frame + 1) % kFrames, so frame 7 is followed by 0; the per-frame means
// divide by the same constant.
const int kFrames = 8;
// Shared by all frames, so only the frame number in front keeps their file names apart. The writer
// and stemFor() must use the same text.
const char* kStamp = "2013-06-01T10-05-07.042000";

// Built on the first call and kept until exit, so callers may hold references and raw pointers
// into it.
const std::vector<SyntheticFrame>& frames()
{
    static const std::vector<SyntheticFrame> all = [] {
        std::vector<SyntheticFrame> f;
        // The argument advances by 3 per frame: 0, 3, 6, up to 21.
        for (int i = 0; i < kFrames; ++i)
            f.push_back(makeSyntheticRoom(i * 3));
        return f;
    }();
    return all;
}

// The frame files go to memory (/dev/shm) where it exists, so that the
// figures measure the codec rather than the disk; DEPTH_CODEC_BENCH_DIR
// chooses another folder.
const std::string& workFolder()
{
    static const std::string folder = [] {
        // Precedence: the environment variable, then a writable /dev/shm, then the system's
        // temporary folder.
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (const char* chosen = std::getenv("DEPTH_CODEC_BENCH_DIR"))
            base = chosen;
        else if (access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        std::string pattern = (base / "depthcodec-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated
        // copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const char* made = mkdtemp(buffer.data());
        if (!made) {
            std::fprintf(stderr, "depth_codec_bench: cannot create a work folder under %s\n", base.c_str());
            std::exit(1);
        }
        // The trailing slash matters: callers append file names directly to this string.
        return std::string(made) + "/";
    }();
    return folder;
}

// The codec writes and reads files; one record serves every frame.
struct CodecState {
    struct_read_write_depth record;
    // The record is sized once for 640 x 480, so frames of another size must not be passed through
    // it.
    CodecState()
    {
        InitStruct(record);
        Allocate(record, kWidth, kHeight);
    }
    ~CodecState() { DeAllocate(record); }
};

// Each decode overwrites the shared record, so its depth has to be read before the next codec
// call. Nothing locks it, so the codec benchmarks must stay on one thread.
CodecState& codec()
{
    static CodecState state;
    return state;
}

// Frame 3 gives "3-", the stamp and "-depth" after the folder; the decoder takes this stem and
// codecBytes() adds the extensions. It has to match the name that the writer builds from the
// folder prefix, stamp and "depth" given in codecEncode().
std::string stemFor(int frame)
{
    return workFolder() + std::to_string(frame) + "-" + kStamp + "-depth";
}

bool codecEncode(int frame, bool colour)
{
    // The frame number is part of the prefix, so encoding a frame again reuses its names and the
    // folder does not grow with the iteration count.
    const std::string folder = workFolder() + std::to_string(frame) + "-";
    const SyntheticFrame& f = frames()[frame];
    return write_compressed_data(true, -1, codec().record, folder.c_str(), "depth", colour, "bgrimage", f.rgb.data(),
                                 true, 8, 0, kStamp, f.metres.data(), 526.12384f, 320.56854f, 240.0f, 320.0f, 0);
}

bool codecDecode(int frame)
{
    return load_compressed_data(codec().record, stemFor(frame).c_str(), 0);
}

// Counts the four files of the depth stem; the colour image has a stem of its own and is left out.
// file_size throws when a file is missing, so the frame must have been encoded before.
size_t codecBytes(int frame)
{
    size_t total = 0;
    for (const char* ext : {".rle", ".ref", ".jpg", ".err"})
        total += std::filesystem::file_size(stemFor(frame) + ext);
    return total;
}

// Benchmarks that do not compare depths leave both error fields at 0, so a 0 there can also mean
// "not measured".
struct Quality {
    double bytes = 0;
    double maxError = 0;     // metres, over pixels with a depth
    double holesWithDepth = 0; // pixels without measurement that come back with one
};

void report(benchmark::State& state, const Quality& q)
{
    state.counters["bytes_per_frame"] = q.bytes;
    // Raw size is two bytes per pixel, 614,400 bytes a frame; a frame stored in 61,440 bytes gives
    // a ratio of 10. The byte count must not be 0.
    state.counters["ratio"] = (2.0 * kPixels) / q.bytes;
    state.counters["max_err_m"] = q.maxError;
    state.counters["holes_filled"] = q.holesWithDepth;
}

// Adds to the `q` it is given: holes are summed and the largest error is kept, so passing the
// result back in accumulates over frames. With a true depth of 2.0 m, a decoded 2.01 is an error
// of 0.01 and a decoded 0 an error of the full 2.0; a true 0 decoded as 1.2 counts as one filled
// hole.
Quality compare(const std::vector<float>& truth, const float* decoded, Quality q)
{
    for (int i = 0; i < kPixels; ++i) {
        if (truth[i] == 0.0f)
            q.holesWithDepth += decoded[i] != 0.0f ? 1 : 0;
        else
            q.maxError = std::max(q.maxError, static_cast<double>(std::fabs(decoded[i] - truth[i])));
    }
    return q;
}

// Runs after the timed loops, so its own encoding and decoding cost no measured time. It encodes
// all frames afresh, so it does not depend on how many the loop reached.
Quality codecQuality()
{
    Quality worst;
    for (int frame = 0; frame < kFrames; ++frame) {
        codecEncode(frame, false);
        codecDecode(frame);
        Quality q;
        q.bytes = static_cast<double>(codecBytes(frame));
        q = compare(frames()[frame].metres, codec().record.depth, q);
        // Size is a mean over the frames, while error and filled holes are those of the worst
        // single frame.
        worst.bytes += q.bytes / kFrames;
        worst.maxError = std::max(worst.maxError, q.maxError);
        worst.holesWithDepth = std::max(worst.holesWithDepth, q.holesWithDepth);
    }
    return worst;
}

// ---------------------------------------------------------------- the codec

void BM_DepthCodec_Encode(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        if (!codecEncode(frame, false))
            state.SkipWithError("encode failed");
        frame = (frame + 1) % kFrames;
    }
    report(state, codecQuality());
}

void BM_DepthCodec_Decode(benchmark::State& state)
{
    // Puts the files of all frames in place before timing starts, since the loop only reads.
    for (int f = 0; f < kFrames; ++f)
        codecEncode(f, false);
    int frame = 0;
    for (auto _ : state) {
        if (!codecDecode(frame))
            state.SkipWithError("decode failed");
        frame = (frame + 1) % kFrames;
    }
    report(state, codecQuality());
}

void BM_DepthCodec_EncodeDecode(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        // The decode is skipped when the encode fails, so stale files from an earlier pass are not
        // read as this one's result.
        if (!codecEncode(frame, false) || !codecDecode(frame))
            state.SkipWithError("round trip failed");
        frame = (frame + 1) % kFrames;
    }
    report(state, codecQuality());
}

void BM_DepthCodec_EncodeWithColour(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        if (!codecEncode(frame, true))
            state.SkipWithError("encode failed");
        frame = (frame + 1) % kFrames;
    }
    // Frame 0 is the first one the loop writes, so its colour image exists even after a single
    // iteration.
    state.counters["colour_jpeg_bytes"] =
        static_cast<double>(std::filesystem::file_size(workFolder() + "0-" + kStamp + "-bgrimage.jpg"));
}

// ------------------------------------------------------------------ anchors

void BM_PNG16_Encode(benchmark::State& state)
{
    std::vector<uchar> buffer;
    size_t bytes = 0;
    int frame = 0;
    for (auto _ : state) {
        // The Mat only wraps the frame's pixels without copying them; the cast is needed because
        // its constructor takes a non-const pointer, and imencode only reads.
        const cv::Mat image(kHeight, kWidth, CV_16UC1, const_cast<uint16_t*>(frames()[frame].millimetres.data()));
        cv::imencode(".png", image, buffer);
        bytes += buffer.size();
        frame = (frame + 1) % kFrames;
    }
    Quality q;
    // A mean over iterations, not over frames: after 10 iterations, frames 0 and 1 have been
    // counted twice.
    q.bytes = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    report(state, q);
}

void BM_PNG16_Decode(benchmark::State& state)
{
    std::vector<std::vector<uchar>> encoded(kFrames);
    for (int f = 0; f < kFrames; ++f)
        cv::imencode(".png", cv::Mat(kHeight, kWidth, CV_16UC1, const_cast<uint16_t*>(frames()[f].millimetres.data())),
                     encoded[f]);
    int frame = 0;
    Quality q;
    for (auto _ : state) {
        // IMREAD_UNCHANGED keeps the 16-bit single channel; the default flag would convert to
        // 8-bit colour.
        const cv::Mat decoded = cv::imdecode(encoded[frame], cv::IMREAD_UNCHANGED);
        benchmark::DoNotOptimize(decoded.data);
        frame = (frame + 1) % kFrames;
    }
    for (int f = 0; f < kFrames; ++f) {
        const cv::Mat decoded = cv::imdecode(encoded[f], cv::IMREAD_UNCHANGED);
        std::vector<float> metres(kPixels);
        // Back to metres for compare(), 1234 becoming 1.234. PNG itself loses nothing, so an error
        // reported here comes from holding depth as whole millimetres.
        for (int i = 0; i < kPixels; ++i)
            metres[i] = static_cast<float>(decoded.ptr<uint16_t>()[i]) / 1000.0f;
        q = compare(frames()[f].metres, metres.data(), q);
        q.bytes += static_cast<double>(encoded[f].size()) / kFrames;
    }
    report(state, q);
}

void BM_Zlib_Encode(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    // compressBound gives the largest output possible for this input, so compress2 cannot run out
    // of room.
    std::vector<Bytef> buffer(compressBound(kPixels * 2));
    size_t bytes = 0;
    int frame = 0;
    for (auto _ : state) {
        // In and out value: capacity before the call, compressed length after it. It has to be
        // reset on each pass, or the next frame would see the previous length as its capacity.
        uLongf size = static_cast<uLongf>(buffer.size());
        compress2(buffer.data(), &size, reinterpret_cast<const Bytef*>(frames()[frame].millimetres.data()),
                  kPixels * 2, level);
        bytes += size;
        frame = (frame + 1) % kFrames;
    }
    Quality q;
    q.bytes = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    report(state, q);
}

void BM_Zlib_Decode(benchmark::State& state)
{
    const int level = static_cast<int>(state.range(0));
    std::vector<std::vector<Bytef>> encoded(kFrames);
    double bytes = 0;
    for (int f = 0; f < kFrames; ++f) {
        encoded[f].resize(compressBound(kPixels * 2));
        uLongf size = static_cast<uLongf>(encoded[f].size());
        compress2(encoded[f].data(), &size, reinterpret_cast<const Bytef*>(frames()[f].millimetres.data()),
                  kPixels * 2, level);
        // Trimmed to the real length, because the decode loop passes the vector's size as the
        // input length.
        encoded[f].resize(size);
        bytes += static_cast<double>(size) / kFrames;
    }
    std::vector<uint16_t> out(kPixels);
    int frame = 0;
    for (auto _ : state) {
        uLongf size = kPixels * 2;
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, encoded[frame].data(),
                   static_cast<uLong>(encoded[frame].size()));
        benchmark::DoNotOptimize(out.data());
        frame = (frame + 1) % kFrames;
    }
    Quality q;
    q.bytes = bytes;
    report(state, q);
}

void BM_RVL_Encode(benchmark::State& state)
{
    size_t bytes = 0;
    int frame = 0;
    for (auto _ : state) {
        const std::vector<uint32_t> words = rvl::compress(frames()[frame].millimetres.data(), kPixels);
        // RVL output is counted in whole 32-bit words, four bytes each.
        bytes += words.size() * 4;
        frame = (frame + 1) % kFrames;
    }
    Quality q;
    q.bytes = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    report(state, q);
}

void BM_RVL_Decode(benchmark::State& state)
{
    std::vector<std::vector<uint32_t>> encoded(kFrames);
    Quality q;
    std::vector<uint16_t> out(kPixels);
    for (int f = 0; f < kFrames; ++f) {
        encoded[f] = rvl::compress(frames()[f].millimetres.data(), kPixels);
        q.bytes += static_cast<double>(encoded[f].size() * 4) / kFrames;
        // Checks outside the timed loop that RVL restores each frame exactly; an error set here
        // keeps the loop from running.
        if (!rvl::decompress(encoded[f], out.data(), kPixels) || out != frames()[f].millimetres)
            state.SkipWithError("RVL round trip differs");
    }
    int frame = 0;
    for (auto _ : state) {
        rvl::decompress(encoded[frame], out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
        frame = (frame + 1) % kFrames;
    }
    report(state, q);
}

} // namespace

BENCHMARK(BM_DepthCodec_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthCodec_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthCodec_EncodeDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthCodec_EncodeWithColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNG16_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNG16_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Encode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Decode)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RVL_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RVL_Decode)->Unit(benchmark::kMillisecond);

// The codec prints a line per frame written or read; those lines go to
// /dev/null while the figures go to the original standard output.
int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "Our depth format against PNG, zlib and RVL: size and time per frame.\n");
    // Text still buffered would otherwise be written after the redirection and end up in
    // /dev/null.
    std::fflush(stdout);
    const int original = dup(1);
    std::ofstream figures("/dev/fd/" + std::to_string(original));
    if (FILE* sink = std::fopen("/dev/null", "w")) {
        // Redirecting the descriptor itself catches output from both printf and std::cout.
        // Descriptor 1 then holds its own reference, so the sink can be closed.
        dup2(fileno(sink), 1);
        std::fclose(sink);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::ConsoleReporter reporter;
    // The reporter needs its own stream, since standard output now discards what it receives.
    reporter.SetOutputStream(&figures);
    reporter.SetErrorStream(&figures);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    figures.flush();
    std::filesystem::remove_all(workFolder());
    return 0;
}
