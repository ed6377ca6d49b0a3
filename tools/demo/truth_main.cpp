// vyr-demo-truth: what a monitoring run recognised beside what the rendered
// scene did.
//
//   vyr-demo-truth activities [--hold <seconds>] <scene.json> <events.xml> [groundtruth.csv]
//       the person's posture periods and zone visits of the scene against the
//       "Standing", "Sitting", "Lying" and "InZone" events of the event log,
//       and their agreement in the frames in which the camera sees the person
//       (by the generator's truth table; every frame with the person in the
//       scene without it), and with the table also in the frames that show
//       the person's whole height; each strict and with the tolerances of
//       ActivityAgreement, a posture held up to --hold seconds (0 without
//       it; the demo gives the engine's prolongation time); the frames that
//       disagree, those without a posture apart, and with the table how many
//       of those show the person with the head beyond the image's edge, and
//       the posture agreement over the frames with the head in the image
//       (those with the head beyond the edge counted apart);
//   vyr-demo-truth posture [--hold <seconds>] [--header] <row name> <scene.json> <events.xml> <groundtruth.csv>
//                  <tracked people> <scene's actors>
//       one row of the posture table (with its heading first under --header):
//       the posture agreement of the scene's first person over the frames with
//       the head in the image (those with the head beyond the edge counted
//       apart), strict and with the tolerances, the frames of walking under a
//       "Sitting" event, and the false urgent and very urgent events among all
//       (UrgentEventCheck). The events counted for the person are those of the
//       actors that follow that person or nobody (ActorMatch, from the run's
//       tracked people and the generator's ground-truth actors); those of
//       actors following another person are left apart. The false events are
//       listed under the row;
//   vyr-demo-truth walking <scene.json> <events.xml> <recognition folder>
//       the walking test: the attempts of the scene (walk_start to walk_end and
//       back) against the attempt events of the log, and each measure of the
//       latest run table of the folder (walkingInfo_*.csv) against the scene's.
//   vyr-demo-truth walking-rows <label> <scene.json> <events.xml> <recognition folder> [<label> ...]
//       the same for several runs in short, a table: per run and task the
//       attempts recognised, the largest begin or end error of an attempt,
//       the error of each measure and the steps measured against the true.

#include "ActivityAgreement.h"
#include "ActorMatch.h"
#include "DemoEventList.h"
#include "SceneDescription.h"
#include "UrgentEventCheck.h"
#include "WalkingComparison.h"
#include "WalkingRunTable.h"
#include "ProgramHelp.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// The posture table's row of one scene; see the usage above.
int postureRow(const std::vector<char*>& args, bool header, double hold)
{
    const QString name = QString::fromLocal8Bit(args[2]);
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromFile(QString::fromLocal8Bit(args[3]), scene, &error) || scene.people.empty()) {
        std::cerr << (error.isEmpty() ? std::string("no person in ") + args[3] : error.toStdString()) << std::endl;
        return 1;
    }
    const DemoEventList::Log log = DemoEventList::readLog(QString::fromLocal8Bit(args[4]));
    const QString truthTable = QString::fromLocal8Bit(args[5]);
    const int person = scene.people.front().id;
    const std::set<int> seen = ActivityAgreement::seenFrames(truthTable, person);
    if (seen.empty()) {
        std::cerr << "the person is in view in no frame of " << args[5] << std::endl;
        return 1;
    }
    const std::map<int, int> follows =
        ActorMatch::match(QString::fromLocal8Bit(args[6]), QString::fromLocal8Bit(args[7]));
    std::list<QSharedPointer<vyrDataEvent>> own;
    for (const QSharedPointer<vyrDataEvent>& e : log.events) {
        const auto f = follows.find(e->getInvolvedActorId());
        if (f == follows.end() || f->second == person)
            own.push_back(e);
    }
    const int width = scene.cameras.empty() ? 640 : scene.cameras.front().width;
    const int height = scene.cameras.empty() ? 480 : scene.cameras.front().height;
    const std::set<int> headOut = ActivityAgreement::headOutFrames(truthTable, person, width, height);
    std::set<int> headIn;
    for (int frame : seen)
        if (!headOut.count(frame))
            headIn.insert(frame);
    const ActivityAgreement inView(scene, own, log.zones, &seen, hold);
    const ActivityAgreement posed(scene, own, log.zones, &headIn, hold);
    const UrgentEventCheck urgent(scene, log.events, &follows);
    if (header)
        std::cout << "  scene                            posture in view  head out  postures  tolerated  \"Sitting\" walking"
                     "  false urgent  false very urgent\n";
    char line[300];
    std::snprintf(line, sizeof line, "  %-32s %8d frames  %8d  %6.1f %%  %7.1f %%  %10d frames  %6d of %-4d  %8d of %d\n",
                  name.toLocal8Bit().constData(), posed.frames, int(seen.size() - headIn.size()),
                  posed.posturePercent(), posed.postureToleratedPercent(), inView.sittingWhileWalking,
                  urgent.falseUrgent, urgent.urgent, urgent.falseVeryUrgent, urgent.veryUrgent);
    std::cout << line;
    std::string falseOnes = urgent.describeFalse();
    for (std::size_t at = 0; at < falseOnes.size(); at = falseOnes.find('\n', at) + 1)
        std::cout << "      false: " << falseOnes.substr(at, falseOnes.find('\n', at) - at) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: vyr-demo-truth activities [--hold <seconds>] <scene.json> <events.xml> [groundtruth.csv]\n"
        "       vyr-demo-truth posture [--hold <seconds>] [--header] <row name> <scene.json> <events.xml>\n"
        "                      <groundtruth.csv> <tracked people> <scene's actors>\n"
        "       vyr-demo-truth walking <scene.json> <events.xml> <recognition folder>\n"
        "       vyr-demo-truth walking-rows <label> <scene.json> <events.xml> <recognition folder> [<label> ...]\n";
    exitOnHelp(argc, argv, usage);
    QCoreApplication application(argc, argv);
    // The option, wherever it stands; the rest by position.
    std::vector<char*> args;
    double hold = 0;
    bool holdRead = true, header = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hold") == 0) {
            const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString();
            hold = value.toDouble(&holdRead);
            holdRead = holdRead && hold >= 0;
        } else if (std::strcmp(argv[i], "--header") == 0) {
            header = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    argc = int(args.size());
    argv = args.data();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("walking-rows")) {
        if (argc < 6 || (argc - 2) % 4 != 0) {
            std::cerr << usage << std::flush;
            return 2;
        }
        std::cout << WalkingComparison::summaryHeader();
        int status = 0;
        for (int i = 2; i + 3 < argc; i += 4) {
            SceneDescription scene;
            QString error;
            WalkingRunTable table;
            const QString tablePath = WalkingRunTable::latest(QString::fromLocal8Bit(argv[i + 3]));
            if (!SceneDescription::fromFile(QString::fromLocal8Bit(argv[i + 1]), scene, &error)) {
                std::cerr << error.toStdString() << std::endl;
                status = 1;
            } else if (tablePath.isEmpty() || !table.read(tablePath)) {
                std::cerr << "no walking table in " << argv[i + 3] << std::endl;
                status = 1;
            } else {
                const DemoEventList::Log log = DemoEventList::readLog(QString::fromLocal8Bit(argv[i + 2]));
                std::cout << WalkingComparison(scene, table, log.events).summary(argv[i]);
            }
        }
        return status;
    }
    const bool walking = mode == QLatin1String("walking");
    if (mode == QLatin1String("posture")) {
        if (argc != 8 || !holdRead) {
            std::cerr << usage << std::flush;
            return 2;
        }
        return postureRow(args, header, hold);
    }
    if ((mode != QLatin1String("activities") && !walking) || (walking ? argc != 5 : argc < 4 || argc > 5) ||
        !holdRead) {
        std::cerr << usage << std::flush;
        return 2;
    }
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromFile(QString::fromLocal8Bit(argv[2]), scene, &error)) {
        std::cerr << error.toStdString() << std::endl;
        return 1;
    }
    const DemoEventList::Log log = DemoEventList::readLog(QString::fromLocal8Bit(argv[3]));
    if (!walking) {
        const int person = scene.people.empty() ? 0 : scene.people.front().id;
        std::set<int> seen;
        if (argc == 5) {
            seen = ActivityAgreement::seenFrames(QString::fromLocal8Bit(argv[4]), person);
            if (seen.empty()) {
                std::cerr << "the person is in view in no frame of " << argv[4] << std::endl;
                return 1;
            }
        }
        const ActivityAgreement agreement(scene, log.events, log.zones, argc == 5 ? &seen : nullptr, hold);
        std::cout << agreement.describe();
        if (argc == 5) {
            // A person partly in view (entering or leaving through the image's
            // side) is measured from the part in view: the same agreement
            // over the frames that show the whole height.
            const int width = scene.cameras.empty() ? 640 : scene.cameras.front().width;
            const std::set<int> whole = ActivityAgreement::wholeFrames(QString::fromLocal8Bit(argv[4]), person, width);
            const ActivityAgreement wholly(scene, log.events, log.zones, &whole, hold);
            char line[300];
            std::snprintf(line, sizeof line,
                          "  with the person wholly in view (%d frames, image box clear of the side and top edges):\n"
                          "    postures %.1f %%, zones %.1f %% of those frames; with the tolerances %.1f %% and "
                          "%.1f %%\n",
                          wholly.frames, wholly.posturePercent(), wholly.zonePercent(),
                          wholly.postureToleratedPercent(), wholly.zoneToleratedPercent());
            std::cout << line;
            // What the frames without a posture show: a person whose head is
            // beyond the image's edge measures no more than the part in view.
            const int height = scene.cameras.empty() ? 480 : scene.cameras.front().height;
            const std::set<int> headOut =
                ActivityAgreement::headOutFrames(QString::fromLocal8Bit(argv[4]), person, width, height);
            int without = 0;
            for (int frame : agreement.withoutPosture)
                without += int(headOut.count(frame));
            std::snprintf(line, sizeof line,
                          "  of the %d frames with no posture recognised, %d show the person with the head beyond the "
                          "image's edge\n    (the top of the body out of view: no height to read a posture from)\n",
                          int(agreement.withoutPosture.size()), without);
            std::cout << line;
            // The posture over the frames in which it can be seen: the head
            // in the image; the others are counted apart.
            std::set<int> headIn;
            for (int frame : seen)
                if (!headOut.count(frame))
                    headIn.insert(frame);
            const ActivityAgreement posed(scene, log.events, log.zones, &headIn, hold);
            std::snprintf(line, sizeof line,
                          "  with the posture in view (%d frames, the head in the image; %d frames with the head "
                          "beyond the image's edge counted apart):\n"
                          "    postures %.1f %% of those frames; with the tolerances %.1f %%; \"Sitting\" in %d "
                          "frames of walking\n",
                          posed.frames, int(seen.size() - headIn.size()), posed.posturePercent(),
                          posed.postureToleratedPercent(), posed.sittingWhileWalking);
            std::cout << line;
        }
        std::cout << agreement.tolerances();
        return 0;
    }
    const QString tablePath = WalkingRunTable::latest(QString::fromLocal8Bit(argv[4]));
    WalkingRunTable table;
    if (tablePath.isEmpty() || !table.read(tablePath)) {
        std::cerr << "no walking table in " << argv[4] << std::endl;
        return 1;
    }
    std::cout << WalkingComparison(scene, table, log.events).describe();
    return 0;
}
