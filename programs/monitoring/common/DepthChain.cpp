/*
 * Runs the depth pipeline on one frame at a time, passing results through member lists. Detection
 * fills objects, the tracker turns them into linked and then actors, and recognition reads the
 * actors through constActors. Each process has to be created before its set-up call, and the frame
 * steps run in the order detect, track, recognise, takeEvents.
 */
#include "DepthChain.h"

#include "ApplicationParameters.h"
#include "DbStore.h"
#include "ProcessCreation.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"

const char* const DepthChain::DetectionType = "depthProcessSegmentation";
const char* const DepthChain::TrackerType = "FrameToFrameTrackerProcessFrameToFrameTracker";
const char* const DepthChain::RecognitionType = "DescriptionBasedProcessEventRecognition";
const char* const DepthChain::XmlType = "SimpleXMLReaderWriterProcessXMLReaderWriter";

void DepthChain::createDetection()
{
    detection = createProcess<vyrAbstractProcessDepthSegmentation>(DetectionType);
}

void DepthChain::createTracker()
{
    tracker = createProcess<vyrAbstractProcessFrameToFrameTracker>(TrackerType);
}

void DepthChain::createRecognition()
{
    recognition = createProcess<vyrAbstractProcessEventRecognition>(RecognitionType);
}

void DepthChain::createXml()
{
    xml = createProcess<vyrAbstractProcessXMLReaderWriter>(XmlType);
}

// The plane equation is computed only from a context that exists and has content; without one the
// step is skipped.
void DepthChain::setUpDetection(const std::string& cfg, vyrAbstractDataCalibrationWithDepth* calibration,
                                const vyrDataContext* context)
{
    detection->setParameterFile("paramsNew.txt", cfg + "/depthSegmentation/");
    detection->setCalibrationWithDepth(calibration);
    if (context && !context->getContext().empty())
        detection->computeEquationPlan(context);
}

void DepthChain::setUpTracker(const std::string& cfg)
{
    tracker->setParameterFile("/paramTracking.txt", cfg + "/f2fTracking/");
}

void DepthChain::setUpRecognition(const std::string& cfg)
{
    recognition->setParameterFile(cfg + "/DescriptionBasedEventRecognition/EventRecognitionParameters.xml");
    recognition->setCommonFilePath(cfg + "/DescriptionBasedEventRecognition/");
    recognition->init();
}

// Stamp and both images are handed over before getPhysicalObjs asks for the result. Only objects
// is emptied here; linked and actors keep their contents until the tracker or clearFrame changes
// them.
void DepthChain::detect(const CSynchronizer& stamp, const vyrDataImage& colour, const vyrDataImage& depth)
{
    objects.clear();
    detection->setSynchronizer(stamp);
    detection->setColorImg(colour);
    detection->setDepthImg(depth);
    detection->getPhysicalObjs(objects);
}

void DepthChain::track(const vyrDataImage& colour)
{
    // The stamp comes from the detection process, so track relies on detect having run for the
    // same frame.
    tracker->setSynchronizer(detection->getSynchronizer());
    tracker->apply(colour, objects, linked);
    tracker->applyLTT(linked, actors);
    shareActors();
}

// Copies the shared pointers, not the actors, so both lists refer to the same objects. The copy
// does not follow later changes to the actors list, so it has to be rebuilt after each of them.
void DepthChain::shareActors()
{
    constActors.clear();
    for (const QSharedPointer<vyrDataActor>& actor : actors)
        constActors.push_back(actor);
}

void DepthChain::recognise(const CSynchronizer& stamp)
{
    recognition->setActors(constActors);
    recognition->setSynchronizer(stamp);
    recognition->performEventRecognition();
}

// Uses the stamp that track gave to the tracker.
void DepthChain::recognise()
{
    recognise(tracker->getSynchronizer());
}

// The returned reference is to the member list, so the next takeEvents or clearFrame changes what
// the caller sees.
const std::list<QSharedPointer<vyrDataEvent>>& DepthChain::takeEvents()
{
    events = recognition->getCurrentFrameEvents();
    return events;
}

void DepthChain::storeFrame(const CSynchronizer& stamp)
{
    // Both texts are made only for the database: nothing else reads them.
    if (enableDbStorage == 0)
        return;
    dbStore(xml->getFrameDataAsXML(constActors, stamp), recognition->generateEventListStorageStream());
}

void DepthChain::clearFrame()
{
    objects.clear();
    linked.clear();
    actors.clear();
    constActors.clear();
    events.clear();
}
