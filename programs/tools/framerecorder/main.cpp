// framerecorder <root folder> [-no_rgb_recording] [-flip | -flipx | -flipy]
//
// Records what the depth camera sees: every frame is shown and written into
// a folder of its own under the root folder, "view%08d" numbered from 0, as
// "colour.png" and "depth.raw", until the display window is closed. A frame
// that cannot be written whole (a full disk) ends the recording with status 1.
// While the camera gives nothing, it is asked again after a frame's time and
// a "waiting ..." line a second says so.

#include "monitoring/AcquisitionFlip.h"
#include "tools-common/DepthGrey.h"
#include "tools-common/ImageWindows.h"
#include "monitoring/MonitoringCommandLine.h"
#include "monitoring/ProcessCreation.h"
#include "RecorderFiles.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrConsoleWait.h"
#include "vyrDataImage.h"
#include "vyrLog.h"
#include "vyrView.h"
#include "ProgramHelp.h"

#include <QApplication>
#include <QWidget>

#include <opencv2/core.hpp>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void printSize(const cv::Mat& image)
{
    std::printf("%d x %d\n", image.cols, image.rows);
}

std::string frameFolder(const std::string& root, unsigned int counter)
{
    char number[16];
    std::snprintf(number, sizeof number, "view%08u", counter);
    return root + "/" + number;
}

const char* const Device = "ASUS_0";
const int LogLevel = 16;

// About one frame's time, the window kept answering.
void waitBetweenGrabs()
{
    for (int slice = 0; slice < 3; ++slice) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "Usage: " + programName(argv) + " <root folder> [-no_rgb_recording] [-flip | -flipx | -flipy]\n"
               "Records a camera's frames under the root folder while it shows them.\n");
    const MonitoringCommandLine line = MonitoringCommandLine::parse(argc, argv, false);
    if (line.positional.empty()) {
        std::fprintf(stderr, "Usage: %s <root folder> [-no_rgb_recording] [-flip | -flipx | -flipy]\n",
                     argc > 0 ? argv[0] : "framerecorder");
        return 2;
    }
    const std::string root = line.positional[0];
    const bool showColour = !line.noRgbRecording;

    QApplication application(argc, argv);
    mroLogger::instance()->setLevel(LogLevel);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    stream->device(QString::fromLatin1(Device));
    auto acquisition = createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    if (reportMissingProcesses({{"Acquisition: ", acquisition.get()}}))
        return 1;

    vyrView view;
    view.widget()->setWindowTitle(QStringLiteral("VYR View"));
    view.widget()->show();
    acquisition->setStream(stream);

    unsigned int counter = 0;
    bool waiting = false; // the camera gave nothing at the last grab
    std::chrono::steady_clock::time_point waitingSince, saidAt;
    cv::Mat colour;
    cv::Mat depth;
    std::vector<unsigned char> colourBuffer;
    std::vector<float> depthBuffer;
    for (;;) {
        if (!view.widget()->isVisible()) {
            mroPluginManager::instance()->uninitialize();
            return 0;
        }
        VYR_LOG(0) << "Acquisition process";
        // A failed grab leaves the previous frame in the process: it is
        // neither shown nor written again. The camera is asked again after
        // a frame's time; while it gives nothing, one line a second says
        // so, in place of the acquisition's line per failed grab.
        if (!acquisition->acquire()) {
            const auto now = std::chrono::steady_clock::now();
            if (!waiting) {
                waiting = true;
                waitingSince = now;
                saidAt = now;
                std::printf("waiting ... for a frame from the camera %s: none grabbed\n", Device);
                mroLogger::instance()->setLevel(17);
            } else if (now - saidAt >= std::chrono::seconds(1)) {
                saidAt = now;
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - waitingSince).count();
                std::printf("waiting ... for a frame from the camera %s: none grabbed for %lld s\n", Device,
                            static_cast<long long>(seconds));
            }
            std::fflush(stdout);
            waitBetweenGrabs();
            continue;
        }
        if (waiting) {
            waiting = false;
            mroLogger::instance()->setLevel(LogLevel);
        }
        printSize(colour);
        printSize(depth);
        colour = acquisition->getImage()->getImage();
        depth = acquisition->getDepth()->getImage();
        if (line.flipCode != -2) {
            flipAcquisitionImages(*acquisition, line.flipCode);
            colour = acquisition->getImage()->getImage();
            depth = acquisition->getDepth()->getImage();
        }
        VYR_LOG(16) << "QDateTime from application: " << acquisition->getSynchronizer().getDateTime();

        VYR_LOG(0) << "Acquisition display";
        if (showColour) {
            view.setAcquisitionImage(acquisition->getImage());
        } else {
            cv::Mat grey;
            convertGray(depth, grey);
            showImage("Gray Display", grey);
        }

        const std::string folder = frameFolder(root, counter);
        const int status = mkdir(folder.c_str(), 0755);
        if (status != 0) {
            const int error = errno;
            if (error == EEXIST) {
                std::printf("ERROR %s already exists\n", folder.c_str());
            } else {
                std::printf("MKDIR ERROR: %s\n", std::strerror(error));
                std::printf("FAILED to create dir '%s' (status %d)\n", folder.c_str(), status);
            }
            std::fflush(stdout);
            vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
            return 1;
        }
        printSize(colour);
        printSize(depth);

        // Colour and depth come from one camera frame; a colour image of
        // another size than the depth cannot be paired pixel by pixel.
        if (colour.size() != depth.size() || colour.type() != CV_8UC3 || depth.type() != CV_16UC1) {
            std::printf("frame %u: colour %d x %d and depth %d x %d cannot be recorded together\n", counter,
                        colour.cols, colour.rows, depth.cols, depth.rows);
        } else {
            const std::size_t pixels = std::size_t(depth.rows) * std::size_t(depth.cols);
            colourBuffer.resize(pixels * 3);
            depthBuffer.resize(pixels);
            for (int r = 0; r < depth.rows; ++r) {
                const cv::Vec3b* bgr = colour.ptr<cv::Vec3b>(r);
                const uint16_t* millimetres = depth.ptr<uint16_t>(r);
                for (int c = 0; c < depth.cols; ++c) {
                    const std::size_t at = std::size_t(r) * std::size_t(depth.cols) + std::size_t(c);
                    colourBuffer[at * 3] = bgr[c][2];
                    colourBuffer[at * 3 + 1] = bgr[c][1];
                    colourBuffer[at * 3 + 2] = bgr[c][0];
                    depthBuffer[at] = float(millimetres[c]) / 1000.0f;
                }
            }
            if (!_calibration_save_uncompressed(depth.cols, depth.rows, depthBuffer.data(),
                                                (folder + "/depth.raw").c_str(), colourBuffer.data(),
                                                (folder + "/colour.png").c_str())) {
                std::fflush(stdout);
                mroPluginManager::instance()->uninitialize();
                return 1;
            }
        }
        std::fflush(stdout);
        ++counter;
        QCoreApplication::processEvents();
    }
}
