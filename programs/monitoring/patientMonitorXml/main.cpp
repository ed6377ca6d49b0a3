// patientMonitorXml: the actors of an earlier run, read back from the
// mobile-object XML file named by "PathToReadXML1", go frame by frame through
// event recognition. The folder of recorded frames gives each frame's stamp
// (whose frame number selects the XML frame) and the pictures of the RGB-D
// view. The run summary is always kept; nothing is stored, streamed or
// written besides it.
//
//   patientMonitorXml <configuration folder> <frame folder/> [first index]

#include <ApplicationParameters.h>
#include <ConsoleWait.h>
#include <EventSummary.h>
#include <FrameFolders.h>
#include <FrameKeyWait.h>
#include <MonitoringForm.h>
#include <SampleConfiguration.h>
#include <StampText.h>

#include "mroAbstractProcessFactory.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrViewEventTimeline.h"
#include "vyrViewRGBD.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const Usage = "You are expected to provide the path to the configuration files and to the RGB-D Images "
                          "as parameters (the third, but optional, parameter is the starting time in frame unit).\n";

void printTimes(const QDateTime& start)
{
    std::cout << "\nStart time:" << start.toString(Qt::TextDate).toStdString()
              << ", End time:" << QDateTime::currentDateTime().toString(Qt::TextDate).toStdString() << std::endl;
}

template <typename Family>
std::unique_ptr<Family> create(const char* type)
{
    std::unique_ptr<mroAbstractProcess> process(mroAbstractProcessFactory::instance()->create(QString::fromLatin1(type)));
    auto* family = qobject_cast<Family*>(process.get());
    if (family)
        process.release();
    return std::unique_ptr<Family>(family);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t firstIndex = 0;
    if (argc < 3 || (argc > 3 && !parseStartIndex(argv[3], firstIndex))) {
        std::cout << Usage << sampleConfigurationHint();
        return 0;
    }
    g_monitoringForm = MonitoringForm::FormB;
    selectEventSummaryForms("patientMonitorXml");
    const std::string cfg = argv[1];
    const std::string frames = argv[2];
    std::cout << "\nParameter files Common Path: " << cfg;

    QApplication app(argc, argv);
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    auto reader = create<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    auto recognition = create<vyrAbstractProcessEventRecognition>("DescriptionBasedProcessEventRecognition");
    if (!reader || !recognition) {
        mroLogger::instance()->write(17, QStringLiteral("One of the plugin could not be loaded."));
        mroPluginManager::instance()->uninitialize();
        return 1;
    }

    const std::string contextPath = cfg + "/DescriptionBasedEventRecognition/vyr_context.xml";
    vyrDataContext context;
    const bool contextRead = context.read(QString::fromStdString(contextPath));
    std::list<ContextElement> elements;
    if (contextRead)
        elements = context.getContext();
    else
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;

    recognition->setParameterFile(cfg + "/DescriptionBasedEventRecognition/EventRecognitionParameters.xml");
    recognition->setCommonFilePath(cfg + "/DescriptionBasedEventRecognition/");
    recognition->init();

    std::cout << "\nKinect Images Path:" << frames;
    std::vector<std::string> entries;
    getFileList(frames, entries);

    retrieveApplicationParameters(cfg + "/appParameters.txt");

    vyrViewRGBD view;
    view.widget()->setWindowTitle(QStringLiteral("DescriptionBasedEventRecognition_FromXML"));
    view.widget()->show();
    if (contextRead)
        view.setContextInfo(elements);
    QSharedPointer<vyrDataImage> shownColour(new vyrDataImage);
    QSharedPointer<vyrDataImage> shownDepth(new vyrDataImage);
    vyrViewEventTimeline timeline;
    timeline.init();
    timeline.widget()->setWindowTitle(QStringLiteral("Event timeline"));
    timeline.widget()->show();

    const std::string runStamp = createStringFromCurrentTime();
    const std::string templatePath = eventSummaryTemplatePath(cfg);
    const std::string summaryPath = eventSummaryPagePrefix(cfg, l_PathEventSummary, runStamp);
    reader->setInputXML(l_PathToReadXML1);
    const QDateTime start = QDateTime::currentDateTime();

    unsigned int counter = 0;
    vyrDataImage depth;
    vyrDataImage colour;
    CSynchronizer stamp;
    for (std::size_t i = firstIndex; i < entries.size() && view.widget()->isVisible(); ++i) {
        std::cout << "\n....................................................................................FRAME:"
                  << counter;
        if (!getImages(frames, entries[i], depth, colour, stamp))
            continue;

        reader->setSynchronizer(stamp);
        reader->applyXMLReader();
        std::list<QSharedPointer<const vyrDataActor>> actors;
        for (const QSharedPointer<vyrDataActor>& actor : reader->getActorList()) {
            std::cout << "\nExisting Actor ID:" << actor->getIdent() << " ";
            actors.push_back(actor);
        }

        recognition->setActors(actors);
        recognition->setSynchronizer(stamp);
        recognition->performEventRecognition();

        if (FrameKeyWait::escapePressed(33))
            break;
        ++counter;

        const std::list<QSharedPointer<vyrDataEvent>> events = recognition->getCurrentFrameEvents();
        timeline.setEvents(events, stamp);
        timeline.updateDisplay();
        shownColour->setImage(colour.getImage());
        shownDepth->setImage(depth.getImage());
        view.setAcquisitionImage(shownColour);
        view.setAcquisitionDepth(shownDepth);
        view.setActors(actors);
        view.setEvents(events);
        view.updateDisplay();

        manageEventSummary(events, templatePath, summaryPath, g_SummaryGenerationTriggerEvent);
        std::cout << "\nNumber of Actors to Summarize:" << g_listOfEventsToSummarize.size();
        for (const auto& actor : g_listOfEventsToSummarize)
            std::cout << "\nActorID:" << actor.first << ", list size:" << actor.second.size();
    }

    std::cout << "\n Chain computation:";
    printTimes(start);
    std::cout << "\n Summary computation:";
    mergeAndSummarizeRemainingEvents(templatePath, summaryPath);
    printTimes(start);
    recognition.reset();
    mroPluginManager::instance()->uninitialize();
    return 0;
}
