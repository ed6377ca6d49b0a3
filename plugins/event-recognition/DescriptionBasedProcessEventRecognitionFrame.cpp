// Per-frame recognition and the event outputs of
// DescriptionBasedProcessEventRecognition.
#include "DescriptionBasedProcessEventRecognition.h"

#include "CS2DDPoint.h"
#include "CS3DDPoint.h"
#include "CSAgent.h"
#include "CSDouble.h"
#include "CSEngine.h"
#include "CSInt.h"
#include "CSScenarioInstance.h"
#include "CSString.h"
#include "vyrXmlEscape.h"
#include "CSTimeStamp.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

const char* const Rule = "_________________________________________";

using Instance = std::shared_ptr<CSScenarioInstance>;

// A number the way printf's %g writes it.
std::string general(double value)
{
    // The %g format keeps six significant digits, so 0.123456789 comes out as 0.123457 and 1234567
    // as 1.23457e+06; 64 characters hold the longest such text.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The eight stamp values as the attributes frameID ... timeMs.
std::string stampAttributes(const CSTimeStamp& t)
{
    // The text starts with a space, so callers can put it straight after an element name, as in
    // "<TimeStart" followed by these attributes.
    std::ostringstream out;
    out << " frameID=\"" << t.m_frameID << "\" timeYear=\"" << t.m_year << "\" timeMonth=\"" << t.m_month
        << "\" timeDay=\"" << t.m_day << "\" timeHour=\"" << t.m_hour << "\" timeMin=\"" << t.m_min
        << "\" timeSec=\"" << t.m_sec << "\" timeMs=\"" << t.m_ms << "\"";
    return out.str();
}

// The agent's "Name" text; empty when it has none. Reads without adding an
// entry to the agent.
std::string agentName(const CSAgent& agent)
{
    const auto it = agent.m_attributes.find("Name");
    // The type tag is checked because the static_cast below does no check of its own: an attribute
    // called "Name" that holds another kind of value must end here, with an empty text.
    if (it == agent.m_attributes.end() || !it->second || it->second->m_type != "STRING")
        return std::string();
    return static_cast<const CSString&>(*it->second).m_value;
}

int agentIdentifier(const CSAgent& agent)
{
    // The identifier value is preferred and the agent's own m_id is the fallback. The log, the
    // event objects and the role comparison all go through this function, so they agree on who an
    // agent is.
    return agent.m_idValue ? agent.m_idValue->m_value : agent.m_id;
}

CSynchronizer synchronizer(const CSTimeStamp& t)
{
    CSynchronizer s;
    // Built from the calendar and clock fields of the stamp, not from its seconds. Qt gives an
    // invalid date-time when the fields name no real date, such as month 0.
    s.setDateTime(QDateTime(QDate(t.m_year, t.m_month, t.m_day), QTime(t.m_hour, t.m_min, t.m_sec, t.m_ms)));
    s.setFrameNumber(static_cast<unsigned int>(t.m_frameID));
    return s;
}

// "y-m-d,h:m:s.ms" without leading zeros.
std::string notifyStamp(const CSTimeStamp& t)
{
    // The milliseconds are a plain number and not a decimal fraction: 9:07:02 and 40 ms on 5 March
    // 2024 gives "2024-3-5,9:7:2.40", where ".40" means 40 ms.
    std::ostringstream out;
    out << t.m_year << "-" << t.m_month << "-" << t.m_day << "," << t.m_hour << ":" << t.m_min << ":" << t.m_sec
        << "." << t.m_ms;
    return out.str();
}

// The names of "EventsToNotify": cut at each ","; a last remainder of one
// character is not a name.
std::vector<std::string> notifyNames(std::string text)
{
    // "Fall,,Enter" gives "Fall", an empty name and "Enter". The empty entry is kept here and
    // skipped by the caller.
    std::vector<std::string> names;
    while (text.size() >= 2) {
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos) {
            names.push_back(text);
            break;
        }
        names.push_back(text.substr(0, comma));
        text.erase(0, comma + 1);
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------
// Recognition

int DescriptionBasedProcessEventRecognition::performPostureRecognition(double height, double width, double depth)
{
    // The width and depth ratios are tested before the height, so a low, wide box is lying and not
    // sitting. With a limit of 100, a height of 90 and a width of 120 give 120 / 90 = 1.33 and so
    // 401. With a width and depth of 50, heights of 100, 105 and 111 give 201, 301 and 104.
    const double sitting = m_personSittingMaxHeight;
    if (width / height > 1.2 || depth / height > 1.2)
        return 401;
    if (height <= sitting)
        return 201;
    if (height <= 1.1 * sitting)
        return 301;
    return 104;
}

// Runs one frame through the engine: sets its time, writes the scene and the actors as agents,
// infers, adjusts and sorts the recognised instances, then appends to the log. The output methods
// read the engine's instance list and current time afterwards, so their results belong to the
// frame of the last call. A log that refuses the frame does not change the return value; it shows
// in outputError().
bool DescriptionBasedProcessEventRecognition::performEventRecognition()
{
    if (m_debug)
        std::cout << Rule << "\nDebug mode On: Extendable KIV\nBegin Apply()" << std::endl;
    if (!engine)
        return true; // a copied process has no engine

    const CSynchronizer& stamp = getSynchronizer();
    const int frame = static_cast<int>(stamp.getFrameNumber());
    auto now = std::make_shared<CSTimeStamp>(frame, stamp.getYear(), stamp.getMonth(), stamp.getDay(), stamp.getHour(),
                                             stamp.getMinute(), stamp.getSecond(), stamp.getMillisecond());
    // The instant comes from the frame stamp itself: its wall-clock fields
    // alone cannot tell the two passes of the hour repeated when clocks go
    // back.
    if (stamp.getDateTime().isValid()) {
        // The remainder is brought into 0 to 999 also for instants before 1970, where % gives a
        // negative result. For -250 ms the rest is 750 and the seconds are (-250 - 750) / 1000 =
        // -1, which together make -250 ms again.
        const qint64 ms = stamp.toMSecsSinceEpoch();
        const qint64 rest = ((ms % 1000) + 1000) % 1000;
        now->m_seconds = static_cast<double>((ms - rest) / 1000);
        now->m_milliseconds = static_cast<double>(rest);
    }
    // The time is set before any agent is written and before infer(), since everything below
    // belongs to this frame.
    engine->setCurrentTime(now, frame);

    const auto* d = static_cast<const vyrAbstractProcessEventRecognitionPrivate*>(d_ptr);

    // The context's agents take identifiers below the number of context
    // elements and the camera agent the one after them, at most that number;
    // the scene agent takes the next, which no other agent has.
    const int sceneId = static_cast<int>(contextualElements.size()) + 1;
    if (m_debug)
        std::cout << "Scene ID:" << sceneId;
    const int scene = engine->getAgent(sceneId, true);
    // The scene's type and attributes are written with frame 0, whatever the current frame is,
    // while the actors' values carry the current frame number.
    engine->setAgentType(scene, "Type", std::make_shared<CSString>("Scene"), 0);
    engine->setAgentAttribute(scene, "Name", std::make_shared<CSString>("Scene0"), 0);
    // This is the length of the actor list, null handles included, though the loop below makes no
    // agent for those.
    engine->setAgentAttribute(scene, "NumberOfActors", std::make_shared<CSInt>(static_cast<int>(d->actors.size())), 0);

    for (const QSharedPointer<const vyrDataActor>& actor : d->actors) {
        if (actor.isNull())
            continue;
        const int ident = static_cast<int>(actor->getIdent());
        // The engine's index can differ from the actor's identifier, so the calls below address
        // the agent by index and the identifier is stored as its "ID".
        const int index = engine->getAgent(ident, false);
        const cv::Rect box = actor->getBoundingBox2D();
        const cv::Point3f position = actor->getCurrentPosition();
        const Information3D info = actor->getInformation3D();

        engine->setAgentAttribute(index, "ID", std::make_shared<CSInt>(ident), frame);
        engine->setAgentFrameID(index, frame);
        // The 2-D position is the middle of the box's bottom row, roughly where the object meets
        // the ground. The last pixel belongs to the box, hence the "- 1": a box at x 10, y 20, 5
        // wide and 40 high gives (12, 59), XMax 14 and YMax 59.
        engine->setAgentAttribute(index, "Position2D",
                                  std::make_shared<CS2DDPoint>(box.x + box.width / 2, box.y + box.height - 1), frame);
        engine->setAgentAttribute(index, "XMin", std::make_shared<CSInt>(box.x), frame);
        engine->setAgentAttribute(index, "XMax", std::make_shared<CSInt>(box.x + box.width - 1), frame);
        engine->setAgentAttribute(index, "YMin", std::make_shared<CSInt>(box.y), frame);
        engine->setAgentAttribute(index, "YMax", std::make_shared<CSInt>(box.y + box.height - 1), frame);
        engine->setAgentAttribute(index, "Position",
                                  std::make_shared<CS3DDPoint>(position.x, position.y, position.z), frame);
        engine->setAgentAttribute(index, "Width", std::make_shared<CSDouble>(info.getWidth()), frame);
        engine->setAgentAttribute(index, "Height", std::make_shared<CSDouble>(info.getHeight()), frame);
        engine->setAgentAttribute(index, "Depth", std::make_shared<CSDouble>(info.getDepth()), frame);
        engine->setAgentAttribute(index, "Speed", std::make_shared<CSDouble>(0.0), frame);

        const std::string type = actor->getType();
        // Persons alone get a "Posture" attribute. A type that is neither a person nor a group, an
        // unknown or empty one included, becomes "Mobile".
        if (type == "PERSON" || type == "PERSON_DEFAULT" || type == "PERSON_HYBRID") {
            engine->setAgentType(index, "Type", std::make_shared<CSString>("Person"), frame);
            engine->setAgentAttribute(
                index, "Posture",
                std::make_shared<CSInt>(performPostureRecognition(info.getHeight(), info.getWidth(), info.getDepth())),
                frame);
        } else if (type == "GROUP") {
            engine->setAgentType(index, "Type", std::make_shared<CSString>("Group"), frame);
        } else {
            engine->setAgentType(index, "Type", std::make_shared<CSString>("Mobile"), frame);
        }
    }

    if (m_debug) {
        for (const auto& entry : engine->m_agents) {
            const CSAgent& agent = *entry.second;
            // Lists the agents that received data in this frame; constant agents are left out.
            if (!agent.m_constant && agent.m_frames.count(frame) != 0)
                std::cout << agent.m_className << " " << agentIdentifier(agent) << std::endl;
        }
    }

    // The order of these steps matters: the merge clause works on the instances infer() leaves,
    // and the log is written last so that it shows the moved starts.
    engine->infer();
    processEventModelMiscellaneouClause();
    // The log, the notification lines and the event lists walk this list from front to back, so
    // this sort sets the order of their entries.
    engine->m_recognisedScenarios.sort(compare_scenario_end);

    if (m_debug)
        engine->printRecognisedScenario("");

    storeEventList();

    if (m_debug)
        std::cout << "End Apply()\n" << Rule << std::endl;
    std::cout.flush();
    return true;
}

void DescriptionBasedProcessEventRecognition::processEventModelMiscellaneouClause()
{
    if (!engine || !engine->m_currentTime)
        return;
    const CSTimeStamp& now = *engine->m_currentTime;
    // Time from the given stamp to the current time; 0 means that the stamp is the current time.
    auto age = [&now](const std::shared_ptr<CSTimeStamp>& stamp) { return stamp->duration(now); };

    for (const Instance& current : engine->m_recognisedScenarios) {
        // Instances that ended earlier keep the start they have. The loop stops at the first of
        // them, which relies on the list order: a current instance further back would be missed.
        if (age(current->m_end) != 0.0)
            break; // the list is ordered newest end first
        const auto& clauses = current->m_model->m_miscellaneous;
        const auto clause = clauses.find("MergeStartEnd");
        if (clause == clauses.end())
            continue;
        const auto& pairs = clause->second;
        const auto startIt = pairs.find("Start");
        const auto endIt = pairs.find("End");
        const auto thresholdIt = pairs.find("Threshold");
        // A missing "Start" or "End" entry gives an empty name, so the clause can name just one of
        // the two models.
        const std::string startModel = startIt == pairs.end() ? std::string() : startIt->second;
        const std::string endModel = endIt == pairs.end() ? std::string() : endIt->second;
        // Without a threshold only instances that end now are looked at.
        const double threshold =
            thresholdIt == pairs.end() ? 0.0 : static_cast<double>(std::strtol(thresholdIt->second.c_str(), nullptr, 10));

        // Same non-component agents in every role of the other instance.
        auto sameAgents = [&current](const CSScenarioInstance& other) {
            // Roles are matched by name and the check goes one way: each role of the other
            // instance must be filled by the same agent here, while extra roles of the current
            // instance do not matter. If the other has p = 3, then p = 3 with z = 7 matches and p
            // = 4 does not.
            for (const auto& role : other.m_roles) {
                if (!role.second || role.second->m_className == "Component")
                    continue;
                const auto mine = current->m_roles.find(role.first);
                if (mine == current->m_roles.end() || !mine->second)
                    return false;
                if (agentIdentifier(*mine->second) != agentIdentifier(*role.second))
                    return false;
            }
            return true;
        };

        // The newest instance of either model with the same agents: an
        // instance of another person (two people in the room, each with
        // the same posture state) is passed over, so that each person's
        // event starts where that person's own state started.
        for (const Instance& other : engine->m_recognisedScenarios) {
            // The search ends at the first instance older than the threshold; one exactly as old
            // as the threshold still counts.
            if (age(other->m_end) > threshold)
                break;
            const std::string& name = other->m_model->m_scenarioName;
            if ((name != startModel && name != endModel) || !sameAgents(*other))
                continue;
            // A match on the start model takes over its start, a match on the end model takes over
            // its end. If the other instance lasted from 10:00:05 to 10:00:09, the current one
            // starts at 10:00:05 or 10:00:09 respectively. The pointer is assigned, so both
            // instances then share one stamp object, and changing it in place would affect both.
            // When both names are equal, the start is used.
            current->m_start = name == startModel ? other->m_start : other->m_end;
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Outputs

bool DescriptionBasedProcessEventRecognition::endsNow(const CSScenarioInstance& instance) const
{
    // Needs an engine: callers test for it first. A missing end or current time counts as not
    // ending now.
    return instance.m_end && engine->m_currentTime && instance.m_end->duration(engine->m_currentTime) == 0.0;
}

bool DescriptionBasedProcessEventRecognition::levelReported(const CSScenarioInstance& instance) const
{
    // A model without an alarm level counts as the lowest level.
    const int level = instance.m_model->m_alarmLevelName.empty() ? 0 : instance.m_model->m_alarmLevel;
    return level >= xml3Level;
}

std::string DescriptionBasedProcessEventRecognition::frameBlock() const
{
    std::ostringstream out;
    // Without an engine or a current time a default stamp is used, and the result is still a
    // complete block with an empty activity list.
    const CSTimeStamp now = engine && engine->m_currentTime ? *engine->m_currentTime : CSTimeStamp();
    out << " <VYVideoFrame" << stampAttributes(now) << ">\n";
    out << "  <ListMobileObjects/>\n";
    out << "  <ListActivities>\n";
    if (engine) {
        for (const Instance& instance : engine->m_recognisedScenarios) {
            // The same two conditions as in getCurrentFrameEvents(), so the log and the event
            // objects cover the same instances.
            if (!levelReported(*instance) || !endsNow(*instance))
                continue;
            const CSScenario& model = *instance->m_model;
            out << "   <Activity ID=\"" << instance->m_id << "\" name=\"" << vyrXmlEscape(model.m_scenarioName)
                << "\" confidence=\"" << general(instance->m_confidence) << "\" type=\"" << vyrXmlEscape(model.m_kind)
                << "\" AType=\"" << vyrXmlEscape(model.m_alarmLevelName)
                << "\" AText=\"\" status=\"\" hypothesisID=\"1\">\n";
            out << "    <TimeStart" << stampAttributes(*instance->m_start) << " uncertainty=\"0\"/>\n";
            out << "    <TimeEnd" << stampAttributes(*instance->m_end) << " uncertainty=\"0\"/>\n";
            out << "     <ListActivityPhysicalObjects>\n";
            // The roles are walked twice: agents of class "Component" go to the sub-activities
            // below, the others are physical objects. Roles with no agent appear in neither list.
            for (const auto& role : instance->m_roles) {
                if (!role.second || role.second->m_className == "Component")
                    continue;
                const CSAgent& agent = *role.second;
                std::string type = "OBJECT";
                std::string name = role.first;
                if (agent.m_className == "Zone")
                    type = "STATIC_ZONE";
                else if (agent.m_className == "Equipment")
                    type = "STATIC_EQUIPMENT";
                else if (agent.m_className == "Wall")
                    type = "STATIC_WALL";
                // Fixed scene objects are shown by their own name and others by their role. A
                // "Zone" agent named "Kitchen" in role z1 is written as STATIC_ZONE "Kitchen", a
                // person in role p1 as OBJECT "p1".
                if (type != "OBJECT")
                    name = agentName(agent);
                out << "      <ActivityPhysicalObject type=\"" << type << "\" ID=\"" << agentIdentifier(agent)
                    << "\" name=\"" << vyrXmlEscape(name) << "\" dynamicObjectID=\"0\"/>\n";
            }
            out << "     </ListActivityPhysicalObjects>\n";
            out << "     <ListSubActivities>\n";
            for (const auto& role : instance->m_roles) {
                if (!role.second || role.second->m_className != "Component")
                    continue;
                out << "      <SubActivity ID=\"" << agentIdentifier(*role.second) << "\" name=\""
                    << vyrXmlEscape(agentName(*role.second)) << "\"/>\n";
            }
            out << "     </ListSubActivities>\n";
            out << "     <Properties/>\n";
            out << "     <ListActivityCameraCtrl/>\n";
            out << "   </Activity>\n";
        }
    }
    out << "  </ListActivities>\n";
    out << " </VYVideoFrame>\n";
    return out.str();
}

void DescriptionBasedProcessEventRecognition::storeEventList()
{
    // Frames go only to a log that this process starts with its first frame.
    if (!m_saveXML3File || !eventLog)
        return;
    const CSTimeStamp now = engine && engine->m_currentTime ? *engine->m_currentTime : CSTimeStamp();
    // The date packed into one number that grows with the calendar, for the log's roll-over: 5
    // March 2024 is 20240000 + 300 + 5 = 20240305. A stamp without a positive year gives 0.
    const int day = now.m_year > 0 ? now.m_year * 10000 + now.m_month * 100 + now.m_day : 0;
    // The roll-over of the specific parameters, as they stand when the log starts.
    if (!eventLog->started())
        eventLog->setRollOver(vyrFrameLogFile::rollOverOf(getSpecificParameters()));
    // Each accepted frame clears the output error, so outputError() speaks of the last frame
    // offered to the log, not of an earlier failure.
    if (eventLog->append(frameBlock(), day))
        setOutputError(std::string());
    else
        setOutputError("the event log " + m_xml3FileName + " did not take frame " + std::to_string(now.m_frameID) +
                       ": " + eventLog->error());
}

std::string DescriptionBasedProcessEventRecognition::generateEventListStorageStream()
{
    return frameBlock();
}

std::string DescriptionBasedProcessEventRecognition::generateEventListStreamToNotify()
{
    std::string lines;
    if (!engine)
        return lines;
    // The names are cut again on each call, so a changed "EventsToNotify" takes effect with the
    // next one.
    const std::vector<std::string> names = notifyNames(m_eventsToNotify);
    for (const Instance& instance : engine->m_recognisedScenarios) {
        // The alarm level is not looked at here: a model named for notification is announced even
        // when the log leaves it out.
        if (!endsNow(*instance))
            continue;
        // There is no break after a match, so a name listed twice gives two equal lines for the
        // instance.
        for (const std::string& name : names) {
            // An empty name (two commas in a row) stands for no model.
            if (name.empty() || name != instance->m_model->m_scenarioName)
                continue;
            std::ostringstream line;
            line << instance->m_id << "," << name << "," << notifyStamp(*instance->m_start) << ","
                 << notifyStamp(*instance->m_end) << "\n";
            lines += line.str();
        }
    }
    return lines;
}

QSharedPointer<vyrDataEvent> DescriptionBasedProcessEventRecognition::makeEvent(const CSScenarioInstance& instance) const
{
    QSharedPointer<vyrDataEvent> event(new vyrDataEvent);
    const CSScenario& model = *instance.m_model;
    event->setKIVId(static_cast<unsigned int>(instance.m_id));
    event->setKIVName(model.m_scenarioName);
    event->setKIVType(model.m_kind);
    event->setKIVAlarmLevel(model.m_alarmLevelName);
    event->setKIVConfidence(instance.m_confidence);
    event->setKIVBegin(synchronizer(*instance.m_start));
    event->setKIVEnd(synchronizer(*instance.m_end));
    // Measured from the instance's present start, which the merge clause may have moved to an
    // earlier instance's start or end.
    event->setKIVDuration(instance.m_start->duration(instance.m_end));
    event->setKIVLatency(0.0);
    // The involved actor: the first person among the roles, by role name.
    int actor = -1;
    for (const auto& role : instance.m_roles) {
        if (role.second && role.second->m_className == "Person") {
            actor = agentIdentifier(*role.second);
            break;
        }
    }
    // Stays -1 when no role holds an agent of class "Person", for example when only a group is
    // involved.
    event->setInvolvedActorId(actor);
    return event;
}

std::list<QSharedPointer<vyrDataEvent> > DescriptionBasedProcessEventRecognition::getCurrentFrameEvents()
{
    std::list<QSharedPointer<vyrDataEvent> > events;
    if (!engine)
        return events;
    // The whole list is scanned, without stopping at the first older end, so this does not depend
    // on the list order.
    for (const Instance& instance : engine->m_recognisedScenarios)
        if (levelReported(*instance) && endsNow(*instance))
            events.push_back(makeEvent(*instance));
    return events;
}

std::list<QSharedPointer<vyrDataEvent> > DescriptionBasedProcessEventRecognition::getAllFramesEvents()
{
    std::list<QSharedPointer<vyrDataEvent> > events;
    if (!engine)
        return events;
    // Covers what the engine still holds, so an instance it has dropped no longer appears. New
    // event objects are made on each call.
    for (const Instance& instance : engine->m_recognisedScenarios)
        if (levelReported(*instance))
            events.push_back(makeEvent(*instance));
    return events;
}
