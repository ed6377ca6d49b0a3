#pragma once

#include "vyrAbstractProcessDataFlowWriter.h"

#include <QSharedPointer>

#include <memory>
#include <string>

class CSynchronizer;
class vyrDataImage;

// Recording of the live programs: the camera's frames go to the compressed
// data-flow writer while people are seen and for a few frames after the
// last frame with people (or every frame, when asked).
class FrameRecorder
{
public:
    // How the programs differ.
    struct Form
    {
        // Countdown value after a frame with actors: the frames with actors
        // and the (value - 1) frames after the last of them are written.
        int countdownReset;
        // " .. saving - done" printed after each written frame.
        bool traceSaving;
        // "DataFlowWriter process" logged at level 0 before each write.
        bool logWrite;
    };
    static const Form LiveForm;     // 50, no trace, logged
    static const Form RecorderForm; // 5, traced, not logged

    // The writer of a run that records into `file`: created by type name;
    // the recording parameters of the configuration folder read (buffer
    // size and camera type, the latter only printed), the buffer size given
    // as the specific parameter "ConstructBufferSize", the file path set and
    // the colour recording cleared for a depth-only recording. Null when no
    // plug-in provides the writer.
    static std::unique_ptr<vyrAbstractProcessDataFlowWriter> createWriter(const std::string& cfg,
                                                                          const std::string& file,
                                                                          bool depthOnly);

    FrameRecorder(std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer, Form form);

    // One processed frame: the countdown goes down by one; the frame is
    // written (depth first, colour last, under the stamp) when it has
    // actors, the countdown is still above 0, or every frame is asked for;
    // a frame with actors then sets the countdown again. True when written.
    // A frame the writer cannot record ends the recording: the failure is
    // reported once on the standard error stream, naming the recording and
    // the frame's time, and no later frame goes to the writer (the rest of
    // the frame chain is not concerned).
    bool record(bool hasActors, bool everyFrame, const QSharedPointer<vyrDataImage>& depth,
                const QSharedPointer<vyrDataImage>& colour, const CSynchronizer& stamp);

    // True once a frame could not be recorded: the run's recording is
    // incomplete and the program ends with a failure status.
    bool failed() const { return m_failed; }
    // The program's exit status `status`, or 1 when `recorder` failed.
    static int exitStatus(const FrameRecorder* recorder, int status);

    int countdown() const { return m_countdown; }
    vyrAbstractProcessDataFlowWriter* writer() const { return m_writer.get(); }

private:
    std::unique_ptr<vyrAbstractProcessDataFlowWriter> m_writer;
    Form m_form;
    int m_countdown = 0;
    bool m_failed = false;
};
