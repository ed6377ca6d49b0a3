/*
 * Prepares the inputs of event-recognition tests and turns the results into text. Parameter files
 * come either from a list of entries or from a copy of the sample configuration; both ways point
 * them at the operators of the build and at an event log in the folder given by the caller. The
 * recognition process comes from the plug-in factory, while small builders make the time stamps
 * and actors to feed it. The events that come back are printed one per line, so that a test can
 * compare plain strings. The plug-in loading is the only state kept between calls.
 */
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include "Information3D.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace evr {

std::string dataFolder()
{
    return VYR_TESTDATA_DIR "/event-recognition/";
}

std::string operatorFolder()
{
    return VYR_BUILD_DIR "/plugins/operators";
}

std::unique_ptr<vyrAbstractProcessEventRecognition> createProcess()
{
    // The static's initialiser runs on the first call only. The variable must be set before
    // initialize(), which is to find the plug-ins through it.
    static const bool loaded = [] {
        qputenv("VYR_PLUGIN_PATH", QByteArray(VYR_PLUGIN_FOLDER));
        return mroPluginManager::instance()->initialize();
    }();
    (void)loaded;
    mroAbstractProcess* process =
        mroAbstractProcessFactory::instance()->create(QStringLiteral("DescriptionBasedProcessEventRecognition"));
    // The cast gives null both for a null process and for one of another type. In the second case
    // nobody else holds the object here, so it is deleted.
    auto* recognition = dynamic_cast<vyrAbstractProcessEventRecognition*>(process);
    if (recognition == nullptr)
        delete process;
    return std::unique_ptr<vyrAbstractProcessEventRecognition>(recognition);
}

Entries roomParameters(const std::string& folder, const Entries& overrides)
{
    // Values are written to the file as they stand, so texts carry their own quotes and numbers
    // have none.
    Entries entries = {
        {"debug", "\"false\""},
        {"scenarioRecognitionObjectDescription", "\"objects.txt\""},
        {"scenarioRecognitionOperatorDescription", "\"operators.txt\""},
        {"scenarioRecognitionModelFileName", "\"models.list\""},
        {"OperatorPluginPath", "\"" + operatorFolder() + "\""},
        {"scenarioRecognitionMaximumScenarioLife", "3600"},
        {"constProlongation", "5"},
        {"constTimeSearch", "60"},
        {"historySize", "10"},
        {"saveXML3File", "\"true\""},
        {"saveXML1File", "\"false\""},
        {"XML3AlarmLevel", "\"URGENT\""},
        {"XML3FileName", "\"" + folder + "/events.xml\""},
        {"XML1FileName", "\"mobiles.xml\""},
        {"PersonSittingMaxHeight", "1.3"},
        {"VYRContext", "\"vyr_context.xml\""},
        {"EventsToNotify", "\"Lying,SitsThenStands,Sitting\""},
    };
    // A changed entry moves to the end of the list, and an unknown name is simply added.
    // {"historySize", "20"} replaces the 10, while {"historySize", ""} removes the entry. The
    // break is needed because erase invalidates the iterator.
    for (const auto& change : overrides) {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->first == change.first) {
                entries.erase(it);
                break;
            }
        }
        if (!change.second.empty())
            entries.push_back(change);
    }
    return entries;
}

std::string writeParameters(const std::string& path, const Entries& entries)
{
    std::ostringstream out;
    out << "<?xml version=\"1.0\"?>\n<opencv_storage>\n";
    for (const auto& entry : entries)
        out << "<" << entry.first << ">" << entry.second << "</" << entry.first << ">\n";
    out << "</opencv_storage>\n";
    writeFile(path, out.str());
    return path;
}

std::string copySampleConfiguration(const std::string& folder, const Entries& overrides)
{
    // No overwrite option is given, so the copy throws if one of the files already exists in the
    // folder.
    std::filesystem::copy(VYR_SOURCE_DIR "/programs/monitoring/config-example/DescriptionBasedEventRecognition", folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    const std::string path = folder + "/EventRecognitionParameters.xml";
    std::string parameters = readFile(path);
    Entries changes = {{"OperatorPluginPath", "\"" + operatorFolder() + "\""},
                       {"XML3FileName", "\"" + folder + "/events.xml\""}};
    // The overrides come after the two defaults and are applied in order, so an override of the
    // same name wins.
    changes.insert(changes.end(), overrides.begin(), overrides.end());
    for (const auto& change : changes) {
        const std::string open = "<" + change.first + ">";
        const std::size_t from = parameters.find(open), to = parameters.find("</" + change.first + ">");
        // This return comes before the file is written, so the copied parameter file keeps its old
        // content even if earlier changes were found.
        if (from == std::string::npos || to == std::string::npos || to < from)
            return std::string();
        // Replaces only the text between the tags. In "<debug>0</debug>" from is 0, the opening
        // tag has 7 characters and to is 8, so 8 - 0 - 7 = 1 character goes. An empty value leaves
        // an empty element here and does not remove the entry.
        parameters.replace(from + open.size(), to - from - open.size(), change.second);
    }
    writeFile(path, parameters);
    return path;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << text;
}

CSynchronizer stamp(unsigned int frame, int hour, int minute, int second, int millisecond)
{
    CSynchronizer s;
    // The day is fixed, so stamps differ only in time of day and frame number.
    s.setDateTime(QDateTime(QDate(2014, 3, 5), QTime(hour, minute, second, millisecond)));
    s.setFrameNumber(frame);
    return s;
}

QSharedPointer<const vyrDataActor> actor(unsigned int ident, const std::string& type, int x, int y, int w, int h,
                                         float px, float py, float pz, float height, float width, float depth)
{
    QSharedPointer<vyrDataActor> a(new vyrDataActor);
    a->setIdent(ident);
    a->setType(type);
    a->setBoundingBox2D(cv::Rect(x, y, w, h));
    a->setCurrentPosition(cv::Point3f(px, py, pz));
    Information3D info;
    info.setHeight(height);
    info.setWidth(width);
    info.setDepth(depth);
    a->setInformation3D(info);
    return a;
}

namespace {

std::string text(const CSynchronizer& s)
{
    // Frame 12 at half past ten reads "12@2014-03-05 10:30:00.000".
    return QString::number(s.getFrameNumber()).toStdString() + "@" +
           s.getDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toStdString();
}

} // namespace

std::string describe(const std::list<QSharedPointer<vyrDataEvent> >& events)
{
    // Events keep the order of the list, and an empty list gives an empty string.
    std::ostringstream out;
    for (const auto& e : events) {
        out << e->getKIVId() << " " << e->getKIVName() << " " << e->getKIVType() << " " << e->getKIVAlarmLevel()
            << " conf=" << e->getKIVConfidence() << " " << text(e->getKIVBegin()) << " -> " << text(e->getKIVEnd())
            << " duration=" << e->getKIVDuration() << " latency=" << e->getKIVLatency()
            << " actor=" << e->getInvolvedActorId() << "\n";
    }
    return out.str();
}

} // namespace evr
