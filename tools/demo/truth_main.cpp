// vyr-demo-truth: what a monitoring run recognised beside what the rendered
// scene did.
//
//   vyr-demo-truth activities <scene.json> <events.xml> [groundtruth.csv]
//       the person's posture periods and zone visits of the scene against the
//       "Standing", "Sitting", "Lying" and "InZone" events of the event log,
//       and their agreement in the frames in which the camera sees the person
//       (by the generator's truth table; every frame with the person in the
//       scene without it);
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
        std::set<int> seen;
        if (argc == 5) {
            seen = ActivityAgreement::seenFrames(QString::fromLocal8Bit(argv[4]), scene.people.empty() ? 0 : scene.people.front().id);
            if (seen.empty()) {
                std::cerr << "the person is in view in no frame of " << argv[4] << std::endl;
                return 1;
            }
        }
        std::cout << ActivityAgreement(scene, log.events, log.zones, argc == 5 ? &seen : nullptr).describe();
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
