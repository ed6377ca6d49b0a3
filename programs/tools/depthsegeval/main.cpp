// depthsegeval <configuration folder> <frame folders> [starting index [mode output]]
//
// Runs the depth-based people detection over recorded frames and shows the
// colour frame with the detected boxes ("rgb"), the depth ("depth") and the
// detection's background model ("Background display"). Modes: "save" writes
// each frame with its boxes into the output folder, "evaluate" appends each
// frame's boxes to the output file, "background" saves the background model
// into the output file when a key ends the run.

#include "monitoring/DepthChain.h"
#include "EvaluationFiles.h"
#include "tools-common/ExampleDrawing.h"
#include "monitoring/FrameFolders.h"
#include "tools-common/ImageWindows.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/StartIndex.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrAbstractProcessFakeTracker.h"
#include "vyrDataImage.h"
#include "vyrFolderPath.h"
#include "ProgramHelp.h"

#include <QApplication>

#include <iostream>
#include <list>
#include <string>
#include <vector>

namespace {

// Returns 1 so that main can pass it on as the exit status for a bad command line; the help
// request ignores the value and ends with 0.
int usage()
{
    std::cout << "\nUsage: program path1 path2 startingFrame"
              << "\npath1: path to configuration file, try the code source directory of plugin depthProcessSegmentation"
              << "\npath2: path to the image directory "
              << "\nstartingFrame: optional parameter. By default is 0";
    std::cout.flush();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (helpRequested(argc, argv)) {
        usage();
        std::cout << std::endl;
        return 0;
    }
    std::size_t start = 0;
    // The argument count is tested first, so argv[3] is read only when it exists. Without it,
    // start stays 0.
    if (argc < 3 || (argc > 3 && !parseStartIndex(argv[3], start)))
        return usage();
    const std::string configuration = argv[1];
    const std::string data = argv[2];

    QApplication application(argc, argv);
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    // Comes before the createProcess calls, which ask for their processes by plugin name.
    mroPluginManager::instance()->initialize();

    auto detection = createProcess<vyrAbstractProcessDepthSegmentation>("depthProcessSegmentation");
    auto fakeTracker = createProcess<vyrAbstractProcessFakeTracker>("FakeTrackerProcessFakeTracker");
    // Both pointers are checked here, ahead of their first use.
    if (reportMissingProcesses({{"Segmentation: ", detection.get()}, {"FakeTracker: ", fakeTracker.get()}}))
        return 1;
    // The parameter file is set before the next line asks whether the configuration was accepted.
    detection->setParameterFile("paramsNew.txt", vyrFolderWithSeparator(configuration));
    if (!DepthChain::configurationAccepted(*detection))
        return refuseStart();

    std::vector<std::string> list;
    getFileList(data, list);
    // Mode and output count only as a pair, with exactly five arguments. Otherwise both stay
    // empty, no mode matches, and the run only displays.
    const std::string mode = argc == 6 ? argv[4] : "";
    const std::string output = argc == 6 ? argv[5] : "";

    vyrDataImage depth;
    vyrDataImage colour;
    CSynchronizer stamp;
    std::list<vyrDataPhysicalObject> objects;
    for (std::size_t i = start; i < list.size(); ++i) {
        // A skipped entry still uses up its index, so the numbers in saved names and box blocks
        // are positions in the folder list, not counts of processed frames.
        if (!getImages(data + "/", list[i], depth, colour, stamp, ColourFileChoice::NameOrder))
            continue;
        std::cout << "\n frameNumber: " << stamp.getFrameNumber() << "\n milisecond: "
                  << stamp.getDateTime().time().msec();
        cv::Mat grey;
        convertGray(depth.getImage(), grey);

        // The list outlives the loop pass; emptying it keeps the previous frame's boxes out of
        // this one.
        objects.clear();
        // Stamp, colour and depth of the same frame are all handed over before the detection is
        // asked for its objects.
        detection->setSynchronizer(stamp);
        detection->setColorImg(colour);
        detection->setDepthImg(depth);
        detection->getPhysicalObjs(objects);

        cv::Mat background;
        detection->getBackgroundDepthMap(background);
        // Only a filled 16-bit map is shown; a Mat left untouched by the call is empty and fails
        // the test.
        if (background.type() == CV_16UC1 && !background.empty()) {
            cv::Mat backgroundGrey;
            convertGray(background, backgroundGrey);
            showImage("Background display", backgroundGrey);
        }

        if (mode == "evaluate")
            saveEvaluate(int(i), objects, output);

        // The tracker gets the stamp held by the detection, so its objects and its time belong to
        // the same frame.
        fakeTracker->setSynchronizer(detection->getSynchronizer());
        fakeTracker->setPhysicalObjs(objects);
        fakeTracker->getActors();

        cv::Mat picture = colour.getImage();
        // Drawn before both the display and the save below, so the stored colour picture carries
        // the boxes. The stored depth is the original image, not the grey one made for the window.
        examples::evaluation::drawObjs(objects, picture);
        showImage("rgb", picture);
        showImage("depth", grey);

        if (mode == "save")
            saveData(stamp.getDateTime(), depth.getImage(), picture, int(i), output);

        // A result of 0 or more ends the run. The background model is saved only on this path: a
        // run that reaches the end of the list leaves without writing it.
        if (waitKeyOnImages(30) >= 0) {
            if (mode == "background") {
                std::cout << "\n saving background: " << output;
                detection->saveBackground(output);
            }
            break;
        }
    }

    std::cout << std::endl;
    mroPluginManager::instance()->uninitialize();
    return 0;
}
