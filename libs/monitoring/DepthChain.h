#pragma once

#include "CSynchronizer.h"
#include "PhysicalObjs.h"
#include "monitoring/MonitoringSettings.h"
#include "WorkerThread.h"
#include "vyrDataImage.h"
#include "vyrAbstractProcessDepthSegmentation.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessFeetDetection.h"
#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <QSharedPointer>

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

class vyrDataContext;
class vyrAbstractDataCalibrationWithDepth;

// The per-frame depth chain of the monitoring programs: people detection,
// frame-to-frame and long-term tracking, event recognition, the feet of the
// walking-test programs, and the frame's texts for the database. Each
// program calls the steps in its own order; the per-frame lists live until
// clearFrame().
class DepthChain
{
public:
    // Type names of the chain's processes.
    static const char* const DetectionType;   // "depthProcessSegmentation"
    static const char* const TrackerType;     // "FrameToFrameTrackerProcessFrameToFrameTracker"
    static const char* const RecognitionType; // "DescriptionBasedProcessEventRecognition"
    static const char* const XmlType;         // "SimpleXMLReaderWriterProcessXMLReaderWriter"
    static const char* const FeetType;        // "PointCloudProcessFeetDetection"

    std::unique_ptr<vyrAbstractProcessDepthSegmentation> detection;
    std::unique_ptr<vyrAbstractProcessFrameToFrameTracker> tracker;
    std::unique_ptr<vyrAbstractProcessEventRecognition> recognition;
    std::unique_ptr<vyrAbstractProcessXMLReaderWriter> xml;
    std::unique_ptr<vyrAbstractProcessFeetDetection> feet; // walking-test programs only

    // The frame's lists.
    PhysicalObjs objects;
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> linked;
    std::list<QSharedPointer<vyrDataActor>> actors;
    std::list<QSharedPointer<const vyrDataActor>> constActors;
    std::list<QSharedPointer<vyrDataEvent>> events;

    // Creates each process by its type name (a missing one stays null).
    void createDetection();
    void createTracker();
    void createRecognition();
    void createXml();
    void createFeet();
    // Detection, tracker, event recognition and XML, in that order.
    void createProcesses();

    // Start-up. Detection: its parameters, "paramsNew.txt" in
    // cfg + "/depthSegmentation/"; then the calibration (lent; it outlives
    // the chain) and the ground plane fitted from the context when the
    // context holds at least planeFitMinimum elements (0: fitted from any
    // context given). setUpDetection() takes both steps in that order.
    // Feet: init(), then cfg + "/FeetDetection/params.txt". Tracker:
    // "/paramTracking.txt" in cfg + "/f2fTracking/". Event recognition: the
    // engine parameters and common path under
    // cfg + "/DescriptionBasedEventRecognition/", then init().
    // A step whose process refuses its configuration (a file that cannot be
    // read, models that cannot be loaded, values that cannot work) prints the
    // process's line naming the file on the standard error stream and gives
    // false: the program then does not start (refuseStart()).
    [[nodiscard]] bool setUpDetection(const std::string& cfg, vyrAbstractDataCalibrationWithDepth* calibration,
                                      const vyrDataContext* context, std::size_t planeFitMinimum);
    [[nodiscard]] bool setUpDetectionParameters(const std::string& cfg);
    void setUpDetectionCalibration(vyrAbstractDataCalibrationWithDepth* calibration, const vyrDataContext* context,
                                   std::size_t planeFitMinimum);
    void setUpFeet(const std::string& cfg);
    [[nodiscard]] bool setUpTracker(const std::string& cfg);
    [[nodiscard]] bool setUpRecognition(const std::string& cfg);
    // True when the process took its configuration; otherwise false, after
    // its line naming the refused file (the check of each set-up step).
    static bool configurationAccepted(const vyrAbstractProcess& process);

    // People detection on the frame: the object list refilled.
    void detect(const CSynchronizer& stamp, const vyrDataImage& colour, const vyrDataImage& depth);
    // The same in two steps, the detection running on a thread of the chain
    // in between: startDetection hands the frame over and returns at once,
    // finishDetection waits for it and refills the object list. Meanwhile
    // the caller may track the previous frame, recognise its events and
    // write it, and read the next frame; it must not use the detection
    // process. An exception of the detection comes out of finishDetection.
    void startDetection(const CSynchronizer& stamp, const vyrDataImage& colour, const vyrDataImage& depth);
    void finishDetection();
    // The stamp of the frame the object list was detected on.
    const CSynchronizer& detectedStamp() const { return m_detectedStamp; }
    // Tracking under the detection's stamp: linked objects, then actors; the
    // constant-actor list follows the actors in order.
    void track(const vyrDataImage& colour);
    // The constant-actor list rebuilt from the actor list.
    void shareActors();
    // Event recognition on the constant actors under the given stamp.
    void recognise(const CSynchronizer& stamp);
    // Event recognition under the tracker's stamp.
    void recognise();
    // The feet of the constant actors under the given stamp, on the ground
    // plane; with a frame rate, the speeds computed at that rate first. The
    // feet positions by actor.
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> locateFeet(const CSynchronizer& stamp,
                                                                  const std::vector<double>& groundPlane,
                                                                  std::optional<float> frameRate);
    // The events recognised in the frame, kept in `events`.
    const std::list<QSharedPointer<vyrDataEvent>>& takeEvents();
    // The frame's actor XML text (XML process, under the stamp) and event
    // text; both stored as the frame's rows when the settings switch
    // database storage on.
    void storeFrame(const MonitoringSettings& settings, const CSynchronizer& stamp);
    // Empties the frame's lists.
    void clearFrame();

private:
    // The frame in detection, as handed over, and what came out of it.
    CSynchronizer m_detectingStamp;
    vyrDataImage m_detectingColour;
    vyrDataImage m_detectingDepth;
    PhysicalObjs m_detected;
    CSynchronizer m_detectedStamp;
    // Declared last: its thread ends before the members it uses.
    WorkerThread m_detectionThread;
};
