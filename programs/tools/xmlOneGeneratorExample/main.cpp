// xmlOneGeneratorExample <configuration folder> <frame folders> [starting index]
//
// The recognition chain over recorded frames: people detection, identity
// tracking and event recognition; each frame's zones and actors drawn on its
// colour image ("rgb") and its event text written to standard output.

#include "monitoring/DepthChain.h"
#include "tools-common/ExampleDrawing.h"
#include "monitoring/FrameFolders.h"
#include "tools-common/ImageWindows.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/StartIndex.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrAbstractProcessFakeTracker.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"
#include "ProgramHelp.h"

#include <QApplication>

#include <iostream>
#include <list>
#include <string>
#include <vector>

// The exit status is 1 for wrong arguments or a missing process and whatever refuseStart() gives
// for a failed set-up. It is 0 once the frame loop has been reached, even if no frame was read.
int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: xmlOneGeneratorExample <configuration folder> <frame folder> [<first index>]\n"
               "Detects and tracks the people of a frame folder and writes their mobile-object XML.\n");
    std::size_t start = 0;
    // The order of the tests matters: argv[3] is parsed only when it exists, and without it
    // `start` stays 0.
    if (argc < 3 || (argc > 3 && !parseStartIndex(argv[3], start))) {
        std::cout << "You need to provide the path to the configuration files\n";
        return 1;
    }
    const std::string cfg = argv[1];
    const std::string data = argv[2];
    std::cout << "\nParameter files Common Path: " << cfg;

    // The arguments are copied before this point because QApplication may take the options it
    // knows out of argv.
    QApplication application(argc, argv);
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    // The processes come from plugins, so this has to precede the first createProcess() and
    // createDetection().
    mroPluginManager::instance()->initialize();

    DepthChain chain;
    chain.createDetection();
    auto fakeTracker = createProcess<vyrAbstractProcessFakeTracker>("FakeTrackerProcessFakeTracker");
    chain.createRecognition();
    // Created as the chain of this example always did; nothing is written
    // through it, and the run does not depend on it.
    createProcess<vyrAbstractProcessDataFlowWriter>("XMLOneGeneratorProcessDataFlowWriter");
    if (reportMissingProcesses({{"Segmentation: ", chain.detection.get()},
                                {"FakeTracker: ", fakeTracker.get()},
                                {"EventRecognition: ", chain.recognition.get()}}))
        return 1;
    if (!chain.setUpRecognition(cfg))
        return refuseStart();

    const std::string contextPath = cfg + "/DescriptionBasedEventRecognition/vyr_context.xml";
    std::cout << "\nFile:" << contextPath;
    vyrDataContext context;
    std::list<ContextElement> elements;
    // An unreadable context does not end the run here: `elements` stays empty and no zones are
    // handed to the drawing.
    if (context.read(QString::fromStdString(contextPath))) {
        std::cout << "******************VYR CONTEXT OBJECT LIST******************" << std::endl;
        elements = context.getContext();
        std::cout << "Context has been set. Elements:" << elements.size() << "\n\n";
    } else {
        std::cout << "ERROR reading the XML file.Check the filename!" << std::endl;
    }
    if (!chain.setUpDetectionParameters(cfg))
        return refuseStart();

    std::cout << "\nKinect Images Path:" << data;
    std::vector<std::string> list;
    getFileList(data, list);

    vyrDataImage depth;
    vyrDataImage colour;
    CSynchronizer stamp;
    unsigned int processed = 0;
    // `start` counts list entries, not readable frames: if one of the first three entries is
    // unreadable, starting at 3 passes over only two frames. A start beyond the list leaves the
    // loop at once.
    for (std::size_t i = start; i < list.size(); ++i) {
        // The skip comes before `processed` grows, so the FRAME numbers written stay consecutive
        // across unreadable entries.
        if (!getImages(data + "/", list[i], depth, colour, stamp, ColourFileChoice::NameOrder))
            continue;
        chain.detect(stamp, colour, depth);
        // The tracker takes the stamp and objects of the detection just made; both must be set
        // before getActors() is asked for this frame's actors.
        fakeTracker->setSynchronizer(chain.detection->getSynchronizer());
        fakeTracker->setPhysicalObjs(chain.objects);
        chain.constActors = fakeTracker->getActors();

        // Drawing starts only after detect() has used the colour image, so the marks play no part
        // in this frame's detection.
        cv::Mat picture = colour.getImage();
        examples::drawZones(elements, picture);
        examples::drawActors(chain.constActors, picture);
        // Recognition has to run before generateEventListStorageStream(), or the text would lack
        // this frame's events.
        chain.recognise(fakeTracker->getSynchronizer());
        std::cout << "\n....................................................................................FRAME:"
                  << processed << "\n"
                  << chain.recognition->generateEventListStorageStream();

        showImage("rgb", picture);
        // 27 is the code of the Escape key; the current frame's text has already been written when
        // it ends the loop.
        if (waitKeyOnImages(30) == 27)
            break;
        ++processed;
    }

    std::cout << std::endl;
    // Ends the recognition before the plugins are shut down, not when `chain` leaves scope.
    chain.recognition.reset();
    mroPluginManager::instance()->uninitialize();
    return 0;
}
