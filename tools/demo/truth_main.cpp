// vyr-demo-truth: what a monitoring run recognised beside what the rendered
// scene did.
//
//   vyr-demo-truth activities <scene.json> <events.xml> [groundtruth.csv]
//       the person's posture periods and zone visits of the scene against the
//       "Standing", "Sitting", "Lying" and "InZone" events of the event log,
//       and their agreement in the frames in which the camera sees the person
//       (by the generator's truth table; every frame with the person in the
//       scene without it), and with the table also in the frames that show
//       the person's whole height;
//   vyr-demo-truth walking <scene.json> <events.xml> <recognition folder>
//       the walking test: the attempts of the scene (walk_start to walk_end and
//       back) against the attempt events of the log, and each measure of the
//       latest run table of the folder (walkingInfo_*.csv) against the scene's.

#include "ActivityAgreement.h"
#include "DemoEventList.h"
#include "SceneDescription.h"
#include "WalkingComparison.h"
#include "WalkingRunTable.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool walking = mode == QLatin1String("walking");
    if ((mode != QLatin1String("activities") && !walking) || (walking ? argc != 5 : argc < 4 || argc > 5)) {
        std::cerr << "usage: vyr-demo-truth activities <scene.json> <events.xml> [groundtruth.csv]\n"
                     "       vyr-demo-truth walking <scene.json> <events.xml> <recognition folder>"
                  << std::endl;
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
        std::cout << ActivityAgreement(scene, log.events, log.zones, argc == 5 ? &seen : nullptr).describe();
        if (argc == 5) {
            // A person partly in view (entering or leaving through the image's
            // side) is measured from the part in view: the same agreement
            // over the frames that show the whole height.
            const int width = scene.cameras.empty() ? 640 : scene.cameras.front().width;
            const std::set<int> whole = ActivityAgreement::wholeFrames(QString::fromLocal8Bit(argv[4]), person, width);
            const ActivityAgreement wholly(scene, log.events, log.zones, &whole);
            char line[200];
            std::snprintf(line, sizeof line,
                          "  with the person wholly in view (%d frames, image box clear of the side and top edges):\n"
                          "    postures %.1f %%, zones %.1f %% of those frames\n",
                          wholly.frames, wholly.posturePercent(), wholly.zonePercent());
            std::cout << line;
        }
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
