// f2fLinkingExample <configuration folder> <numbered dataset folder>
//
// People detection and frame-to-frame tracking on a recorded three-camera
// dataset: for each camera in turn ("c6", "c3", "c7") the frames from 360 on
// are read, their people detected and linked into long-term actors, and the
// actors drawn with their identifiers and trajectories in "rgb". A key ends a
// camera's pass; a line typed at the terminal pauses the run until Enter.

#include "monitoring/DepthChain.h"
#include "tools-common/ExampleDrawing.h"
#include "monitoring/FrameFolders.h"
#include "tools-common/ImageWindows.h"
#include "tools-common/NumberedDataset.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayRun.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"
#include "ProgramHelp.h"

#include <QApplication>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The file part brings its own underscore: frame 360 with "color_", "c6" and ".png" gives
// "<data>/360/color_c6.png".
std::string framePath(const std::string& data, int frame, const char* file, const std::string& camera,
                      const char* extension)
{
    return data + "/" + std::to_string(frame) + "/" + file + camera + extension;
}

// Asked before reading, so that a missing file and an unreadable one get different messages. The
// stream closes itself on return.
bool opens(const std::string& path)
{
    return std::ifstream(path).is_open();
}

} // namespace

// Sets up logging and plugins, then the chain with its detection and tracker, and only then runs
// the frames. One chain and one calibration serve the three cameras in turn.
int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: f2fLinkingExample <configuration folder> <frame folder> [<number>]\n"
               "Detects and tracks the people of a frame folder and shows the frame-to-frame links.\n");
    QApplication application(argc, argv);
    if (argc < 3) {
        std::cout << "You need to provide the path to the configuration files\n"
                  << "Example: " << argv[0] << " /path/to/configuration /path/to/dataset [number]" << std::endl;
        return 1;
    }
    const std::string cfg = argv[1];
    const std::string data = argv[2];

    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    DepthChain chain;
    chain.createDetection();
    chain.createTracker();
    // Both processes are checked before setUpDetection and setUpTracker are called on the chain.
    if (reportMissingProcesses({{"Segmentation: ", chain.detection.get()}, {"Tracking: ", chain.tracker.get()}}))
        return 1;

    const std::string contextPath = cfg + "/DescriptionBasedEventRecognition/vyr_context.xml";
    std::cout << "\n File: " << contextPath;
    vyrDataContext context;
    // A context that cannot be read is only reported; the set-up below still gets the context
    // object.
    if (!context.read(QString::fromStdString(contextPath)))
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;

    // The chain is given the addresses of the calibration and the context, so both live in main's
    // scope and outlast the frame loop.
    vyrAbstractDataCalibrationWithDepth calibration;
    // The plane is fitted only from two context elements on.
    if (!chain.setUpDetection(cfg, &calibration, &context, 2) || !chain.setUpTracker(cfg))
        return refuseStart();

    std::vector<std::string> list;
    getFileList(data, list);
    // Only the number of entries is used, not their names: the folders are expected to be numbered
    // from 0. With 363 folders the loop below takes frames 360, 361 and 362; with 360 or fewer it
    // takes none.
    const int count = int(list.size());

    vyrDataImage colour;
    vyrDataImage depth;
    CSynchronizer stamp;
    for (const std::string camera : {"c6", "c3", "c7"}) {
        for (int i = 360; i < count; ++i) {
            const std::string colourPath = framePath(data, i, "color_", camera, ".png");
            if (!opens(colourPath)) {
                std::printf("Color file not exists: %s\n", colourPath.c_str());
                continue;
            }
            const cv::Mat picture = cv::imread(colourPath, cv::IMREAD_COLOR);
            if (picture.empty()) {
                std::printf("Cannot read color file: %s\n", colourPath.c_str());
                continue;
            }
            colour.setImage(picture);

            const std::string depthPath = framePath(data, i, "depth_", camera, ".raw");
            if (!opens(depthPath)) {
                // There is no line break here, so the next message continues on the same line; the
                // linking test expects exactly that text.
                std::printf("Depth file not exists: %s", depthPath.c_str());
                continue;
            }
            // Declared inside the loop, so it starts empty for each frame and a failed read cannot
            // pass on the depth of the frame before. The size is given as rows, then columns.
            cv::Mat millimetres;
            get_DepthImg(depthPath, millimetres, 240, 320);
            if (millimetres.empty()) {
                std::printf("Cannot read file: %s", depthPath.c_str());
                continue;
            }
            depth.setImage(millimetres);
            std::fflush(stdout);

            QDateTime time;
            // The time comes from the frame number, not from the files. The linking test expects
            // steps of 62 ms from midnight: 360 * 62 = 22320 ms, which is 0:0:22:320.
            get_timestamp(i, time);
            stamp.setDateTime(time);
            stamp.setFrameNumber(unsigned(i));

            // The order matters: the last frame's results are cleared first, then the people are
            // detected, then tracked, and only then are the actors drawn.
            chain.clearFrame();
            chain.detect(stamp, colour, depth);
            chain.track(colour);
            cv::Mat drawn = colour.getImage();
            examples::linking::drawActors(chain.actors, drawn);
            showImage("rgb", drawn);

            // A negative result means that no key was pressed. The break leaves only the frame
            // loop, so the next camera starts again at frame 360.
            if (waitKeyOnImages(30) >= 0)
                break;
            if (kbhit()) {
                std::getchar();
                std::cout << " step mode: " << 1 << std::endl;
                std::getchar();
            }
        }
    }

    std::cout << std::endl;
    mroPluginManager::instance()->uninitialize();
    return 0;
}
