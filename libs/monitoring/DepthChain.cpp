/*
 * Takes a frame through detection, tracking, event recognition and the optional database write,
 * passing results from step to step in the chain's public lists. detect(), or startDetection()
 * followed by finishDetection(), fills the object list and records its stamp; track() turns the
 * objects into actors and mirrors them into constActors, which recognition, feet and storage read.
 * The create calls come first, then the set-up calls, then the frames, because the steps use the
 * process pointers directly.
 */
#include "monitoring/DepthChain.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DbStore.h"
#include "monitoring/ProcessCreation.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"

#include <iostream>

const char* const DepthChain::DetectionType = "depthProcessSegmentation";
const char* const DepthChain::TrackerType = "FrameToFrameTrackerProcessFrameToFrameTracker";
const char* const DepthChain::RecognitionType = "DescriptionBasedProcessEventRecognition";
const char* const DepthChain::XmlType = "SimpleXMLReaderWriterProcessXMLReaderWriter";
const char* const DepthChain::FeetType = "PointCloudProcessFeetDetection";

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

void DepthChain::createFeet()
{
    feet = createProcess<vyrAbstractProcessFeetDetection>(FeetType);
}

void DepthChain::createProcesses()
{
    createDetection();
    createTracker();
    createRecognition();
    createXml();
}

// An empty error text is the sign of acceptance, so this must be asked after the set-up calls
// whose outcome it reports.
bool DepthChain::configurationAccepted(const vyrAbstractProcess& process)
{
    if (process.configurationError().empty())
        return true;
    std::cerr << "Refused: " << process.configurationError() << std::endl;
    return false;
}

bool DepthChain::setUpDetection(const std::string& cfg, vyrAbstractDataCalibrationWithDepth* calibration,
                                const vyrDataContext* context, std::size_t planeFitMinimum)
{
    // Refused parameters end the set-up here, before the calibration is handed over or a plane is
    // fitted.
    if (!setUpDetectionParameters(cfg))
        return false;
    setUpDetectionCalibration(calibration, context, planeFitMinimum);
    // The ground plane fitted from the context may be refused.
    return configurationAccepted(*detection);
}

bool DepthChain::setUpDetectionParameters(const std::string& cfg)
{
    detection->setParameterFile("paramsNew.txt", cfg + "/depthSegmentation/");
    return configurationAccepted(*detection);
}

void DepthChain::setUpDetectionCalibration(vyrAbstractDataCalibrationWithDepth* calibration,
                                           const vyrDataContext* context, std::size_t planeFitMinimum)
{
    detection->setCalibrationWithDepth(calibration);
    // With a minimum of 4, a context of 3 elements leaves the plane unfitted; with 0, even an
    // empty context is fitted. A null context skips the fit whatever the minimum.
    if (context && context->getContext().size() >= planeFitMinimum)
        detection->computeEquationPlan(context);
}

void DepthChain::setUpFeet(const std::string& cfg)
{
    feet->init();
    feet->setParameterFile(cfg + "/FeetDetection/params.txt");
}

bool DepthChain::setUpTracker(const std::string& cfg)
{
    tracker->setParameterFile("/paramTracking.txt", cfg + "/f2fTracking/");
    return configurationAccepted(*tracker);
}

bool DepthChain::setUpRecognition(const std::string& cfg)
{
    recognition->setParameterFile(cfg + "/DescriptionBasedEventRecognition/EventRecognitionParameters.xml");
    recognition->setCommonFilePath(cfg + "/DescriptionBasedEventRecognition/");
    // Here init() follows the two paths, while setUpFeet() calls init() before naming its file;
    // keep each order.
    recognition->init();
    return configurationAccepted(*recognition);
}

void DepthChain::detect(const CSynchronizer& stamp, const vyrDataImage& colour, const vyrDataImage& depth)
{
    // A detection still running on the thread uses the same process, so it must end before the
    // process gets new images.
    m_detectionThread.wait();
    objects.clear();
    detection->setSynchronizer(stamp);
    detection->setColorImg(colour);
    detection->setDepthImg(depth);
    detection->getPhysicalObjs(objects);
    m_detectedStamp = detection->getSynchronizer();
}

void DepthChain::startDetection(const CSynchronizer& stamp, const vyrDataImage& colour, const vyrDataImage& depth)
{
    m_detectionThread.wait();
    // Copies of the caller's images (headers on the same pixels): the caller
    // may give its own to the next frame.
    m_detectingStamp = stamp;
    m_detectingColour = colour;
    m_detectingDepth = depth;
    // The job fills m_detected and leaves the public object list alone, so the caller can go on
    // tracking the previous frame meanwhile. It reads the handed-over members without a lock; they
    // may change only after a wait().
    m_detectionThread.post([this] {
        m_detected.clear();
        detection->setSynchronizer(m_detectingStamp);
        detection->setColorImg(m_detectingColour);
        detection->setDepthImg(m_detectingDepth);
        detection->getPhysicalObjs(m_detected);
    });
}

void DepthChain::finishDetection()
{
    m_detectionThread.wait();
    // The swap hands the result over without copying the list; the old objects land in m_detected
    // and are cleared. Called with no new detection started, this leaves the object list empty.
    objects.swap(m_detected);
    m_detected.clear();
    // Kept in the chain because the next startDetection() may give the process a newer stamp
    // before this frame is tracked.
    m_detectedStamp = detection->getSynchronizer();
}

void DepthChain::track(const vyrDataImage& colour)
{
    // Taken from the stored stamp and not from the detection process, which may already be working
    // on the next frame.
    tracker->setSynchronizer(m_detectedStamp);
    tracker->apply(colour, objects, linked);
    tracker->applyLTT(linked, actors);
    shareActors();
}

void DepthChain::shareActors()
{
    // A list of pointers to actors does not convert to one of pointers to const actors, so it is
    // rebuilt element by element. Both lists share the same actors: a change inside an actor shows
    // in both, but an actor added or removed shows only after another call.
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

void DepthChain::recognise()
{
    // The tracker got this stamp in track(), so track() has to run first for the frame.
    recognise(tracker->getSynchronizer());
}

std::map<int, std::pair<cv::Point3f, cv::Point3f>> DepthChain::locateFeet(const CSynchronizer& stamp,
                                                                        const std::vector<double>& groundPlane,
                                                                        std::optional<float> frameRate)
{
    feet->setSynchronizer(stamp);
    feet->setActorList(constActors);
    feet->computeFeetPositions(groundPlane);
    // Speeds come after the positions of this frame have been computed. An absent rate skips them.
    if (frameRate)
        feet->computeSpeeds(*frameRate);
    feet->getLegsPoints();
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> positions = feet->getFeetPositions();
    feet->getSpeed();
    return positions;
}

const std::list<QSharedPointer<vyrDataEvent>>& DepthChain::takeEvents()
{
    // The returned reference is to the member, so its contents last until the next takeEvents() or
    // clearFrame().
    events = recognition->getCurrentFrameEvents();
    return events;
}

void DepthChain::storeFrame(const MonitoringSettings& settings, const CSynchronizer& stamp)
{
    // Both texts are made only for the database: nothing else reads them.
    if (settings.enableDbStorage == 0)
        return;
    // C++ does not fix which of the two texts is made first, so neither may rely on the other.
    dbStore(settings, xml->getFrameDataAsXML(constActors, stamp), recognition->generateEventListStorageStream());
}

void DepthChain::clearFrame()
{
    // m_detected and the stamps are left as they are, so a detection in progress is not disturbed.
    objects.clear();
    linked.clear();
    actors.clear();
    constActors.clear();
    events.clear();
}
