/*
 * Turns urgent events and walking-test results into comma-separated lines and hands them to one
 * background sender. Events pass through g_listOfEventsToNotify, where manageEventStreaming()
 * holds each until its end lies far enough from the reference time, then composes its line and
 * removes it. Walk results are expanded by eventsToBeSent() and passed on by sendWalkAnalysis().
 * Both paths meet in deliverLines(), while sendMsg() bypasses the queue and sends on the calling
 * thread. flushEventStreaming() belongs after the last delivery, because it drops what it cannot
 * send.
 */
#include "monitoring/EventStreaming.h"

#include "CSynchronizer.h"
#include "monitoring/EventLineSender.h"
#include "monitoring/MonitoringForm.h"
#include "monitoring/WalkingMeasures.h"

#include <QDateTime>

#include <array>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

std::map<int, QSharedPointer<vyrDataEvent>> g_listOfEventsToNotify;

namespace {

const char* const WalkMarkerName = "FULL_Walking";

// The folder and mixed-input programs trace every step of their streaming.
bool tracedForm(const MonitoringSettings& settings)
{
    const MonitoringForm form = settings.profile.form;
    return form == MonitoringForm::FormB || form == MonitoringForm::FormX;
}

std::string shortLine(const vyrDataEvent& event)
{
    std::ostringstream out;
    out << event.getKIVId() << "," << escapeStreamField(event.getKIVName()) << ","
        << eventStampText(event.getKIVBegin()) << "," << eventStampText(event.getKIVEnd()) << "\n";
    return out.str();
}

// Time the end of a run gives the undelivered lines.
constexpr std::chrono::seconds FlushLimit{10};

// Stays null until sender() is first called, so the flush, query and clear functions can tell that
// nothing was handed over without starting a thread.
EventLineSender* g_sender = nullptr;

// The sending thread, started on first use. It lives until the process
// ends: a sender still waiting for a receiver then never holds up the exit.
EventLineSender& sender()
{
    // The object is never deleted, so its destructor, which would join the thread, does not run at
    // exit.
    static EventLineSender* const instance = g_sender = new EventLineSender(MaxUndeliveredLines);
    return *instance;
}

// Hands the lines to the sending thread, behind the undelivered ones; the
// frame loop never waits for the receiver.
void deliverLines(const MonitoringSettings& settings, const std::vector<std::string>& lines)
{
    if (tracedForm(settings) && !lines.empty())
        std::cout << "\nSending message\n";
    sender().post(lines, settings.eventStreamingUrl, settings.eventStreamingPort);
}

// Whole seconds from the entry's end to the reference, the fraction dropped.
qint64 secondsToReference(const vyrDataEvent& event, const QDateTime& reference)
{
    // The integer division truncates toward zero on both sides: 5900 ms gives 5 and -5900 ms gives
    // -5.
    return event.getKIVEnd().getDateTime().msecsTo(reference) / 1000;
}

} // namespace

std::string escapeStreamField(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        // The backslash is escaped too, so a receiver can tell a backslash in the text from one
        // that introduces an escape.
        case '\\': escaped += "\\\\"; break;
        case ',': escaped += "\\,"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string eventLine(const MonitoringSettings& settings, const vyrDataEvent& event)
{
    if (settings.messageFormat != "WITHPATIENTID")
        return shortLine(event);
    std::ostringstream out;
    out << escapeStreamField(settings.patientIdentification) << "," << event.getKIVId() << ","
        << event.getInvolvedActorId() << "," << escapeStreamField(event.getKIVName()) << ","
        << eventStampText(event.getKIVBegin()) << "," << eventStampText(event.getKIVEnd()) << "\n";
    return out.str();
}

void sendMsg(const MonitoringSettings& settings, std::string message, std::string host, std::string port)
{
    if (tracedForm(settings))
        std::cout << "\nSending message\n";
    std::size_t acknowledged = 0;
    // The message does not enter the sender's queue, so a failed send is not retried and the
    // acknowledged count is discarded.
    EventLineSender::send(message, host, port, TcpClient::StallTimeoutMs, acknowledged);
}

void manageEventStreaming(const MonitoringSettings& settings, std::list<QSharedPointer<vyrDataEvent>> events)
{
    const bool traced = tracedForm(settings);
    if (traced && events.empty())
        return;
    if (traced)
        std::cout << "\nChecking event for Network Communication\n";

    // Each non-null event replaces this, urgent or not, so the last one decides. The current time
    // remains when the list holds no event.
    QDateTime reference = QDateTime::currentDateTime();
    for (const QSharedPointer<vyrDataEvent>& event : events) {
        if (!event)
            continue;
        reference = event->getKIVEnd().getDateTime();
        if (event->getKIVAlarmLevel() != "URGENT")
            continue;
        const int id = static_cast<int>(event->getKIVId());
        auto queued = g_listOfEventsToNotify.find(id);
        if (traced)
            std::cout << "Event found" << std::endl;
        if (queued != g_listOfEventsToNotify.end()) {
            if (traced)
                std::cout << "Update in the map " << std::endl;
            // The map shares the event object with whoever reported it, so the new end shows there
            // as well. Only the end moves; the name and begin stay those of the first report.
            queued->second->setKIVEnd(event->getKIVEnd());
        } else {
            if (traced)
                std::cout << "Add new one in the map " << std::endl;
            g_listOfEventsToNotify.emplace(id, event);
        }
    }

    if (traced)
        std::cout << "\nChecking frames for a match\n";
    std::vector<std::string> lines;
    std::vector<int> composed;
    for (const auto& entry : g_listOfEventsToNotify) {
        const vyrDataEvent& event = *entry.second;
        const qint64 s = secondsToReference(event, reference);
        // An end 5.9 seconds before the reference counts as 5 and waits; one 6.2 seconds before
        // counts as 6 and is due. An end that far after the reference is due too.
        const bool due = s > 5 || s < -5;
        std::string line;
        if (due) {
            // Traced programs use the short line whatever the message format setting says.
            line = traced ? shortLine(event) : eventLine(settings, event);
            lines.push_back(line);
            composed.push_back(entry.first);
        }
        if (traced) {
            std::cout << entry.first << ":" << entry.first << ":" << event.getKIVName() << std::endl;
            std::cout << "\nSecsToNow:" << (s < 0 ? -s : s) << std::endl;
            if (due)
                std::cout << " - Event to be sent:" << line;
            else
                std::cout << " - Event waiting" << std::endl;
        }
    }

    if (traced) {
        std::string buffer;
        for (const std::string& line : lines)
            buffer += line;
        std::cout << "Sending events step:" << buffer << std::endl;
        if (!buffer.empty())
            std::cout << "Events being sent:" << buffer << std::endl;
    }
    // Called even without lines, because that passes the current host and port on to the sender.
    deliverLines(settings, lines);

    // Erased after the loop above, which would lose its iterator if entries vanished under it. A
    // later report under the same identifier starts a new entry and is sent again.
    for (const int id : composed)
        g_listOfEventsToNotify.erase(id);
    if (traced)
        std::cout << std::endl << "Number of Events waiting:" << g_listOfEventsToNotify.size() << std::endl;
}

bool flushEventStreaming(const MonitoringSettings& settings)
{
    if (!g_sender)
        return true;
    deliverLines(settings, {}); // the receiver of the settings
    const std::size_t left = g_sender->finish(FlushLimit);
    if (left > 0)
        std::cerr << "Event streaming: " << left << " line(s) could not be delivered before the end of the run\n";
    // Lines dropped from a full queue earlier in the run make the result false even when the final
    // attempt delivers everything left.
    return left == 0 && g_sender->droppedLines() == 0;
}

std::vector<std::string> undeliveredEventLines()
{
    return g_sender ? g_sender->queuedLines() : std::vector<std::string>();
}

bool waitForEventStreaming(std::chrono::milliseconds limit)
{
    return !g_sender || g_sender->waitIdle(limit);
}

void clearEventStreaming()
{
    g_listOfEventsToNotify.clear();
    if (g_sender)
        g_sender->clear();
}

namespace {

// The two spellings of a measure's name; the walkingResult setting selects one. The order of the
// table must match the value arrays in eventsToBeSent(): speed, distance, steps, stride.
struct Measure
{
    const char* underscored;
    const char* joined;
};
const Measure Measures[] = {{"WALKING_SPEED", "WALKINGSPEED"},
                            {"TOTAL_DISTANCE_WALKED", "TOTALDISTANCEWALKED"},
                            {"NUMBER_OF_STEPS", "NUMBEROFSTEPS"},
                            {"STRIDE_LENGTH", "STRIDELENGTH"}};

std::string realText(double value)
{
    char text[64];
    // Six decimals, so 1.5 becomes "1.500000"; a longer text would be cut to fit the buffer.
    std::snprintf(text, sizeof(text), "%f", value);
    return text;
}

void replaceFirst(std::string& text, const std::string& pattern, const std::string& replacement)
{
    const std::size_t at = text.find(pattern);
    if (at != std::string::npos)
        text.replace(at, pattern.size(), replacement);
}

// The walk's event line and its four measure lines.
void appendGroup(const MonitoringSettings& settings, std::vector<std::string>& result, std::string walk,
                 const std::string& marker, const std::array<std::string, 4>& values)
{
    // The marker takes the place of the walk's event name: "7,FULL_Walking,b,e" becomes
    // "7,SINGLE_TASK,b,e". An empty walk becomes ",SINGLE_TASK".
    if (walk.find(WalkMarkerName) != std::string::npos)
        replaceFirst(walk, WalkMarkerName, marker);
    else
        walk += "," + marker; // keeps the measure names on the lines
    // Only the patient identifier is escaped here. The walk is already a composed line whose
    // commas separate fields.
    walk = escapeStreamField(settings.patientIdentification) + "," + walk;
    result.push_back(walk);
    const std::string lineTemplate = walk + ",";
    for (int i = 0; i < 4; ++i) {
        std::string line = lineTemplate;
        // Puts the measure's name where the marker stood and the value at the end:
        // "P,7,SINGLE_TASK,b,e," gives "P,7,WALKING_SPEED,b,e,1.154191" for a speed of 1.154191.
        // This relies on the marker being present, which the start of the function ensures.
        replaceFirst(line, marker,
                     settings.profile.walkingResult == WalkingResultForm::Joined ? Measures[i].joined
                                                                        : Measures[i].underscored);
        result.push_back(line + values[i]);
    }
}

} // namespace

std::vector<std::string> eventsToBeSent(const MonitoringSettings& settings, std::vector<std::string> walks)
{
    std::vector<std::string> result;
    std::cout << "\n ========================================================================== \n" << std::endl;
    std::cout << "\n v.size() == " << walks.size() << std::endl;

    const bool fixed = settings.profile.walkingResult == WalkingResultForm::FixedValues;
    using Values = std::array<std::string, 4>;
    const Values single = fixed ? Values{"1.154191", "5.918694", "10", "1.296888"}
                                : Values{realText(globalSpeedST), realText(globalDistanceST),
                                         std::to_string(globalNumberOfStepsST), realText(globalAvgStrideST)};
    const Values dual = fixed ? Values{"0.575523", "5.902566", "15", "1.141173"}
                              : Values{realText(globalSpeedDT), realText(globalDistanceDT),
                                       std::to_string(globalNumberOfStepsDT), realText(globalAvgStrideDT)};

    // This form gives both groups, ten lines in all, however many walks there are; a missing walk
    // is passed as an empty text.
    if (fixed) {
        appendGroup(settings, result, walks.size() > 0 ? walks[0] : std::string(), "SINGLE_TASK", single);
        appendGroup(settings, result, walks.size() > 1 ? walks[1] : std::string(), "DUAL_TASK", dual);
        for (const std::string& line : result)
            std::cout << line << std::endl;
    } else if (walks.size() == 1 || walks.size() == 2) {
        // An empty text: a task found but not measured.
        const bool measured[2] = {!walks[0].empty(), walks.size() == 2 && !walks[1].empty()};
        if (measured[0])
            appendGroup(settings, result, walks[0], "SINGLE_TASK", single);
        if (measured[1])
            appendGroup(settings, result, walks[1], "DUAL_TASK", dual);
        for (const std::string& line : result)
            std::cout << line << std::endl;
        if (!measured[0])
            std::cout << "\nSINGLE_TASK can not be detected." << std::endl;
        if (!measured[1])
            std::cout << "\nDUAL_TASK can not be detected." << std::endl;
    } else {
        // No walk, or more than two, gives no lines, because the tasks are told apart by position
        // alone.
        std::cout << "\nSINGLE_TASK can not be detected." << std::endl;
        std::cout << "\nDUAL_TASK can not be detected." << std::endl;
    }
    std::cout << "\n ==========================================================================" << std::endl;
    return result;
}

void sendWalkAnalysis(const MonitoringSettings& settings, std::vector<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // Each line adds at least its line break, so the text is empty only when there are no lines.
    if (text.empty() || !settings.enableEventStreaming)
        return;
    std::cout << "Events being sent: \n" << text << std::endl;
    std::vector<std::string> withBreaks;
    // The result lines carry no line break of their own, but the sender joins lines without adding
    // any.
    for (const std::string& line : lines)
        withBreaks.push_back(line + "\n");
    deliverLines(settings, withBreaks);
}
