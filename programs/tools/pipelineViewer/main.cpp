// pipelineViewer <configuration folder> [<recording folder> [<start stamp> [<stop stamp>]]]
//
// The main depth chain at work, shown: frames from the depth camera (live)
// or from a compressed recording between two stamps (replay) go through
// people detection, frame-to-frame tracking and event recognition; the
// RGB-D view shows the image, depth, zones, actors, events and frame rate,
// the event timeline the events. Nothing is stored or sent.

#include "monitoring/DataFlowReplay.h"
#include "monitoring/DepthChain.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayRun.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"
#include "vyrLog.h"
#include "ProgramHelp.h"

#include <QApplication>
#include <QDateTime>

#include <deque>
#include <iostream>
#include <numeric>
#include <string>

namespace {

// The mean of the last 10 instantaneous frame rates. Steps of no time (or
// of a clock set back) give no rate.
class FrameRate
{
public:
    // The first call only sets the reference time; from the second on, each step forward adds one
    // rate of 1000 / step. Steps of 40 ms, for example, add 25 frames a second each.
    void tick(qint64 nowMs)
    {
        if (m_started) {
            const double step = double(nowMs - m_lastMs);
            if (step > 0.0) {
                m_rates.push_back(1000.0 / step);
                // The new rate is already in, so an eleventh entry pushes out the oldest at the
                // front and the window stays at ten.
                if (m_rates.size() > 10)
                    m_rates.pop_front();
            }
        }
        // The reference moves on even when the step gave no rate. After a clock set back, the next
        // step is then measured from the new time; keeping the old one would give no rates until
        // the clock had caught up.
        m_started = true;
        m_lastMs = nowMs;
    }
    double mean() const
    {
        // This averages the rates, not the times: steps of 100 ms and 50 ms give (10 + 20) / 2 =
        // 15. Before the first rate the answer is 0, which avoids dividing by a count of zero. The
        // start value 0.0 keeps the sum in double; an int 0 would cut off the fractions.
        return m_rates.empty() ? 0.0 : std::accumulate(m_rates.begin(), m_rates.end(), 0.0) / double(m_rates.size());
    }

private:
    std::deque<double> m_rates;
    // Has no meaning until m_started is true.
    qint64 m_lastMs = 0;
    bool m_started = false;
};

// Pinhole intrinsics in a 4 x 4 matrix: focal lengths on the diagonal, the principal point in the
// third column, all in pixels. A point 1 m to the side at 2 m depth falls on column 530 * 1 / 2 +
// 320.3 = 585.3. The element type must stay CV_64F, as the entries are written through at<double>.
cv::Mat defaultIntrinsicMatrix()
{
    cv::Mat matrix = cv::Mat::zeros(4, 4, CV_64F);
    matrix.at<double>(0, 0) = 530.0;
    matrix.at<double>(0, 2) = 320.3;
    matrix.at<double>(1, 1) = 530.0;
    matrix.at<double>(1, 2) = 240.0;
    matrix.at<double>(2, 2) = 1.0;
    matrix.at<double>(3, 3) = 1.0;
    return matrix;
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: pipelineViewer <configuration folder> [<recording folder> [<start stamp> [<end stamp>]]]\n"
               "Shows each stage of the chain on a camera, or on a compressed recording when one is given.\n");
    std::cout << "Number of arguments : " << argc << std::endl;
    // argc counts the program name too, so 2 to 5 means one to four arguments.
    if (argc < 2 || argc > 5) {
        std::cout << "Usage : " << (argc > 0 ? argv[0] : "pipelineViewer")
                  << " /path/to/the/configuration/files [pathToVideo startingTimestamp endingTimestamp]" << std::endl;
        return 1;
    }
    const std::string cfg = argv[1];
    const bool replay = argc > 2;

    QApplication application(argc, argv);
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    // Both frame sources are asked for in either mode. Further down each is used only in the
    // branches of its own mode, so the other one may be null.
    auto acquisition = createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    chain.createDetection();
    chain.createTracker();
    chain.createRecognition();
    // Only the frame source of the mode is needed.
    if (reportMissingProcesses({{replay ? "DataFlowReader: " : "Acquisition: ",
                                 replay ? static_cast<const mroAbstractProcess*>(reader.get()) : acquisition.get()},
                                {"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()}}))
        return 1;

    if (replay) {
        reader->setDir(QString::fromLocal8Bit(argv[2]));
        ReplayCommandLine line;
        line.parsePositional(argc, argv);
        line.applyTo(*reader);
    } else {
        stream->device(QStringLiteral("ASUS_0"));
        acquisition->setStream(stream);
    }

    ReplayDisplays displays;
    displays.showView(QStringLiteral("VYR View"));
    displays.showTimeline();

    vyrAbstractDataCalibrationWithDepth calibration;
    // Tracker and recognition need only the configuration folder. Detection is set up further down
    // because it also takes the calibration and the context read in between.
    if (!chain.setUpTracker(cfg) || !chain.setUpRecognition(cfg))
        return refuseStart();

    const std::string contextPath = cfg + "/DescriptionBasedEventRecognition/vyr_context.xml";
    std::cout << "\nFile:" << contextPath;
    vyrDataContext context;
    if (context.read(QString::fromLocal8Bit(contextPath.c_str()))) {
        std::cout << "******************VYR CONTEXT OBJECT LIST******************" << std::endl;
        const std::list<ContextElement> elements = context.getContext();
        calibration.read(QString::fromLocal8Bit(contextPath.c_str()));
        displays.view.setCalibrationWithDepth(calibration);
        std::cout << "Context has been set. Elements : " << elements.size() << "\n\n";
        displays.view.setContextInfo(elements);
        const std::vector<double> plane = calibration.computePlaneEquationFromContextualObjects(&context);
        std::cout << "Plane computation done (" << plane.size() << ")";
        // The four coefficients are read only when the result holds them; a shorter one leaves
        // just its size on the console.
        if (plane.size() >= 4)
            std::cout << " : a = " << plane[0] << ", b = " << plane[1] << ", c = " << plane[2] << ", d = " << plane[3];
        std::cout << std::endl;
    } else {
        std::cout << "ERROR reading the XML file.Check the filename!" << std::endl
                  << "Loading default intrinsic matrix" << std::endl;
        cv::Mat intrinsic = defaultIntrinsicMatrix();
        calibration.setIntrinsicMatrix(intrinsic);
        displays.view.setCalibrationWithDepth(calibration);
    }
    // The plane is fitted from whatever the context holds, even when unread.
    if (!chain.setUpDetection(cfg, &calibration, &context, 0))
        return refuseStart();

    vyrDataImage colour;
    vyrDataImage depth;
    // Null in live mode, so the loop also uses this pointer to tell the two modes apart.
    std::unique_ptr<DataFlowReplay> recording(replay ? new DataFlowReplay(*reader) : nullptr);
    FrameRate rate;
    // Counts the passes that reach the END line, not the frames processed: a failed live grab
    // raises it, a replayed frame before the start stamp does not. Four such early frames
    // therefore give five BEGIN lines with number 0.
    unsigned int counter = 0;
    while (displays.open()) {
        std::cout << "========================= BEGIN FRAME : " << counter << " =========================" << std::endl;
        CSynchronizer stamp;
        bool grabbed = true;
        if (recording) {
            const DataFlowReplay::Step step = recording->next();
            if (step == DataFlowReplay::BeforeStart)
                continue;
            // The end is met only after the BEGIN line is out, so 12 replayed frames print 13
            // BEGIN lines and 12 END lines.
            if (step == DataFlowReplay::End)
                break;
            colour.setImage(recording->colour());
            depth.setImage(recording->depth());
            stamp = recording->stamp();
            // The recording keeps no frame numbers: the frame's is the
            // loop's counter, as in the live mode.
            stamp.setFrameNumber(counter);
        } else {
            VYR_LOG(1) << "New OpenCV image getting acquired.";
            // A failed grab leaves the previous frame in the process: it is
            // not processed again.
            grabbed = acquisition->acquire();
            colour.setImage(acquisition->getImage()->getImage());
            depth.setImage(acquisition->getDepth()->getImage());
        }

        // A pass without a usable image pair skips the chain and the display but still prints its
        // END line.
        if (grabbed && !colour.getImage().empty() && !depth.getImage().empty()) {
            const QDateTime now = QDateTime::currentDateTime();
            if (!recording)
                createSync(now, counter, stamp);
            // The rate comes from the wall clock in replay too, so it tells how fast frames are
            // being processed, not how fast they were recorded.
            rate.tick(now.toMSecsSinceEpoch());

            // The stages pass their results on through the members of the chain, so their order
            // matters: last frame's results are cleared first, boxes are adjusted between
            // detection and tracking, and events are taken once recognition has run.
            chain.clearFrame();
            chain.detect(stamp, colour, depth);
            chain.detection->adjustBoundingBox3d(chain.objects);
            chain.track(colour);
            std::cout << "ActorList size : " << chain.constActors.size() << std::endl;
            chain.recognise();
            const std::list<QSharedPointer<vyrDataEvent>>& events = chain.takeEvents();

            // The conversion cuts off the fraction: a mean of 14.9 is shown as 14.
            displays.view.setFrameRate(int(rate.mean()));
            displays.show(colour.getImage(), depth.getImage(), chain.constActors, events, stamp);
            if (displays.escapePressed())
                break;
        }
        std::cout << "========================= END FRAME : " << counter << " =========================" << std::endl;
        ++counter;
    }

    // Released by hand while the plugin manager is still up; left to the chain's destructor, this
    // would happen only when main returns, after uninitialize.
    chain.recognition.reset();
    mroPluginManager::instance()->uninitialize();
    return 0;
}
