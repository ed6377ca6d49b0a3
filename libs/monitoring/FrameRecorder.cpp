/*
 * Decides frame by frame whether depth and colour go to the data-flow writer. createWriter
 * prepares the writer, the constructor takes ownership of it, and each record() call moves the
 * countdown that keeps frames coming after people have left. A failed write sets a lasting flag,
 * which exitStatus turns into the program's status.
 */
#include "monitoring/FrameRecorder.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/ProcessCreation.h"
#include "CSynchronizer.h"
#include "vyrDataImage.h"
#include "vyrLog.h"

#include <QFile>
#include <QVariantMap>

#include <iostream>

const FrameRecorder::Form FrameRecorder::LiveForm = {50, false, true};
const FrameRecorder::Form FrameRecorder::RecorderForm = {5, true, false};

std::unique_ptr<vyrAbstractProcessDataFlowWriter> FrameRecorder::createWriter(const std::string& cfg,
                                                                              const std::string& file,
                                                                              bool depthOnly)
{
    auto writer = createProcess<vyrAbstractProcessDataFlowWriter>("DepthCompressorProcessDataFlowWriter");
    if (!writer)
        return writer;
    int bufferSize = 1;
    int cameraType = 1;
    getDepthWriterPluginParameters(cfg, bufferSize, cameraType);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("ConstructBufferSize"), bufferSize);
    writer->setFilePath(QFile(QString::fromLocal8Bit(file.c_str())));
    VYR_LOG(0) << "DataFlowWriter specific parameters";
    writer->setSpecificParameters(parameters);
    if (depthOnly)
        writer->recordRGB = false;
    return writer;
}

FrameRecorder::FrameRecorder(std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer, Form form)
    : m_writer(std::move(writer)), m_form(form)
{
}

bool FrameRecorder::record(bool hasActors, bool everyFrame, const QSharedPointer<vyrDataImage>& depth,
                           const QSharedPointer<vyrDataImage>& colour, const CSynchronizer& stamp)
{
    // Goes down on every call, written or not, and before the test. With a reset of 5, the frames
    // after the last one with actors see 4, 3, 2, 1 and are written; the next sees 0 and is not.
    // Starting from 0, nothing is written before the first actors unless everyFrame is set.
    --m_countdown;
    // A null writer only skips the frame: it does not count as a failure, so the exit status is
    // unaffected.
    if (!m_writer || m_failed || !(hasActors || m_countdown > 0 || everyFrame))
        return false;
    QList<QSharedPointer<vyrAbstractData>> images;
    images << depth << colour;
    m_writer->setSynchronizer(stamp);
    m_writer->setDataFlow(images);
    if (m_form.logWrite)
        VYR_LOG(0) << "DataFlowWriter process";
    if (!m_writer->writeDataFlow()) {
        m_failed = true;
        std::cerr << "The recording to '" << m_writer->getFilePath().fileName().toLocal8Bit().constData()
                  << "' failed at the frame of "
                  << stamp.getDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString()
                  << ": no further frame is recorded; the monitoring goes on and the program will end with "
                     "status 1."
                  << std::endl;
        return false;
    }
    // Reached only after a successful write; frames written through everyFrame alone leave the
    // countdown running.
    if (hasActors)
        m_countdown = m_form.countdownReset;
    if (m_form.traceSaving)
        std::cout << " .. saving - done" << std::endl;
    return true;
}

int FrameRecorder::exitStatus(const FrameRecorder* recorder, int status)
{
    // A null recorder, as in a run without recording, leaves the status as it is.
    return recorder && recorder->failed() ? 1 : status;
}
