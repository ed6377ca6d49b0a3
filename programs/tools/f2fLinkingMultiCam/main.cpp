// f2fLinkingMultiCam <number of cameras> <configuration folder 1> <frame folders 1>
//                    [<configuration folder 2> <frame folders 2>]
//
// People detection and frame-to-frame tracking on the recorded frames of one
// or two cameras, each with a chain of its own, each camera's actors drawn in
// a window of its own ("rgb0", "rgb1"). Frame steps follow camera 0's list.

#include "monitoring/DepthChain.h"
#include "tools-common/ExampleDrawing.h"
#include "monitoring/FrameFolders.h"
#include "tools-common/ImageWindows.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayRun.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"
#include "ProgramHelp.h"

#include <QApplication>

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Camera
{
    std::string configuration;
    std::string frames;
    std::vector<std::string> list;
    std::unique_ptr<vyrDataContext> context;
    vyrAbstractDataCalibrationWithDepth calibration;
    DepthChain chain;
};

int syntaxError()
{
    std::cout << "Error: Syntax of command: <application> <number of Cameras> <parameter common path of cam1> "
                 "<image file location of cam1>  [ <parameter common path of cam2> <image file location of cam2> ] \n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: f2fLinkingMultiCam <number of cameras: 1 or 2> <configuration of camera 1> <frames of camera 1>\n"
               "                          [<configuration of camera 2> <frames of camera 2>]\n"
               "Detects and tracks the people of each camera's frame folder and shows the links.\n");
    QApplication application(argc, argv);
    if (argc < 4)
        return syntaxError();
    int count = 0;
    convertToNumber(argv[1], count);
    // Each camera needs its two folders; the program holds at most two.
    if (count < 1 || count > 2 || argc < 2 + 2 * count)
        return syntaxError();

    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    std::array<Camera, 2> cameras;
    for (int k = 0; k < count; ++k) {
        Camera& camera = cameras[std::size_t(k)];
        camera.configuration = argv[2 + 2 * k];
        std::cout << " commonPath[idxCam] " << camera.configuration << std::endl;
        camera.context = std::make_unique<vyrDataContext>();
        const std::string contextPath = camera.configuration + "/DescriptionBasedEventRecognition/vyr_context.xml";
        std::cout << "\n File: " << contextPath;
        if (!camera.context->read(QString::fromStdString(contextPath)))
            std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;

        camera.chain.createDetection();
        camera.chain.createTracker();
        if (reportMissingProcesses({{"Segmentation: ", camera.chain.detection.get()},
                                    {"Tracking: ", camera.chain.tracker.get()}}))
            return 1;
        // The plane is fitted only from two context elements on.
        if (!camera.chain.setUpDetection(camera.configuration, &camera.calibration, camera.context.get(), 2))
            return refuseStart();
        // This example keeps the tracker's parameters beside the others.
        camera.chain.tracker->setParameterFile("/paramTracking.txt", camera.configuration);
        if (!DepthChain::configurationAccepted(*camera.chain.tracker))
            return refuseStart();

        camera.frames = argv[3 + 2 * k];
        std::cout << "\nKinect Images Path:" << camera.frames;
        getFileList(camera.frames, camera.list);
    }

    vyrDataImage depth;
    vyrDataImage colour;
    CSynchronizer stamp;
    for (std::size_t i = 0; i < cameras[0].list.size(); ++i) {
        for (int k = 0; k < count; ++k) {
            Camera& camera = cameras[std::size_t(k)];
            // A second camera with fewer frames has nothing at this step.
            if (i >= camera.list.size() ||
                !getImages(camera.frames + "/", camera.list[i], depth, colour, stamp, ColourFileChoice::NameOrder))
                continue;
            camera.chain.clearFrame();
            camera.chain.detect(stamp, colour, depth);
            std::cout << " INDEX CAMERA " << k << std::endl;
            camera.chain.track(colour);

            cv::Mat picture = colour.getImage();
            examples::multiCamera::drawActors(camera.chain.actors, picture);
            showImage("rgb" + std::to_string(k), picture);
            if (waitKeyOnImages(30) >= 0)
                break;
        }
    }

    std::cout << std::endl;
    mroPluginManager::instance()->uninitialize();
    return 0;
}
