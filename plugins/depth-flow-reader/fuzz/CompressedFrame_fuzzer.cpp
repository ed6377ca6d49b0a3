// libFuzzer target for the compressed RGB-D frames that the data-flow
// reader replays: one file of a recorded frame is replaced by the input and
// the recording is read through to its stop. The first input byte chooses
// the file of the first of two recorded frames (in name order: the colour
// JPEG, then the depth frame's ".err", ".jpg", ".ref" and ".rle" parts); the
// rest is its content. The recording is made once, at start, from a small
// scene drawn here: a floor, a wall and a box in depth, a colour gradient.
//
// Whatever the first frame holds, the second, untouched frame must still be
// delivered: a damaged frame is skipped, never the end of the replay. The
// input is also decoded as a JPEG image in memory, as the depth frame's
// decoder does.

#include "fuzz_common.h"

#include "DepthCompressorProcessDataFlowReader.h"
#include "JpegFile.h"
#include "Qow_RGBD_CameraCompression3.h"
#include "mroLogger.h"

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::string recording;
// The first frame's files, in name order, and their recorded content.
std::vector<std::string> framePaths;
std::vector<std::vector<uint8_t>> frameContents;

void recordScene(const std::string& folder)
{
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetWriteMode();
    p.SetCameraType(1);
    p.SetDirectory(folder.c_str());
    p.SetDepthStem("depth");
    p.SetBGRStem("bgrimage");
    p.SetMaxFPS(-1.0f);
    Qow_RGBD_CameraCompression3 recorder(p);
    std::vector<float> depth(static_cast<size_t>(kWidth) * kHeight);
    std::vector<unsigned char> bgr(depth.size() * 3);
    for (int frame = 0; frame < 2; ++frame) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kWidth + x;
                float metres = y > kHeight / 2 ? 1.2f + 600.0f / static_cast<float>(y) : 4.5f; // floor, wall
                if (x > 200 + 20 * frame && x < 320 + 20 * frame && y > 180 && y < 400)
                    metres = 2.5f; // the box
                if (x < 8 && y < 8)
                    metres = 0.0f; // no measure
                depth[i] = metres;
                bgr[3 * i] = static_cast<unsigned char>(x / 3);
                bgr[3 * i + 1] = static_cast<unsigned char>(y / 2);
                bgr[3 * i + 2] = static_cast<unsigned char>((x + y) / 5);
            }
        if (!recorder.RecordFrameBGR(depth.data(), bgr.data(), frame, 2014, 3, 12, 9, 0, 0, 33 * frame))
            std::abort();
    }
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    mroLogger::instance()->setLevel(1000); // nothing logged
    recording = vyrFuzz::temporaryFolder("compressed_frame");
    recordScene(recording);
    const std::string minute = recording + "/2014-03-12/09h/00mn";
    for (const auto& entry : std::filesystem::directory_iterator(minute)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("2014-03-12T09-00-00.000000-", 0) == 0)
            framePaths.push_back(entry.path().string());
    }
    std::sort(framePaths.begin(), framePaths.end());
    if (framePaths.size() != 5)
        std::abort(); // the recorder writes other files: the target needs a look
    for (const std::string& path : framePaths)
        frameContents.push_back(readAll(path));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t which = data[0] % framePaths.size();
    vyrFuzz::writeFile(framePaths[which], data + 1, size - 1);

    bool secondDelivered = false;
    {
        DepthCompressorProcessDataFlowReader reader;
        reader.setDir(QString::fromStdString(recording));
        reader.wantedStartYear = reader.wantedStopYear = 2014;
        reader.wantedStartMonth = reader.wantedStopMonth = 3;
        reader.wantedStartDay = reader.wantedStopDay = 12;
        reader.wantedStartHour = reader.wantedStopHour = 9;
        reader.wantedStopSecond = 1;
        for (int call = 0; call < 4 && !reader.HasReachedWantedStopTime(); ++call) {
            const QList<vyrAbstractData*>& images = reader.getDataFlow();
            if (images.size() != 2)
                std::abort();
            if (reader.getSynchronizer().getDateTime().time() == QTime(9, 0, 0, 33))
                secondDelivered = true;
        }
    }
    if (!secondDelivered)
        std::abort(); // one damaged frame ended the replay

    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
    int width = 0, height = 0;
    JpegFile::JpegMemoryToRGB(data + 1, size - 1, pixels.data(), pixels.size(), width, height, true);

    vyrFuzz::writeFile(framePaths[which], frameContents[which].data(), frameContents[which].size());
    return 0;
}
