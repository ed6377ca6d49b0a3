// trajfusion-offline: the key-press operations of the fusion program over a
// saved two-camera history, without a display: graphs, association report,
// plots and fused trajectories. Exit status 0 when every output was written
// and rendered, 1 otherwise, 2 for a wrong command line.

#include "OfflineMatching.h"
#include "SavedHistory.h"
#include "vyrFolderPath.h"
#include "ProgramHelp.h"

#include <QCoreApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    const char* const usage = "Usage: trajfusion-offline <root folder>/\n"
                              "The root holds initVideo1/ and initVideo2/ (camera 0 and the "
                              "reference camera), each with vyr_context.xml and mobiles.xml, "
                              "and the folder results/.\n";
    exitOnHelp(argc, argv, usage);
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        qInfo().noquote() << QString::fromLatin1(usage).trimmed();
        return 2;
    }
    const std::string root = vyrFolderWithSeparator(argv[1]);
    FusionHistory history;
    QString error;
    if (!SavedHistory::load(root, history, error)) {
        qCritical().noquote() << "ERROR:" << error;
        return 1;
    }
    const bool graphs = OfflineMatching::computeGraphs(history);
    bool written = false;
    OfflineMatching::performOfflineMatching(history, &written);
    return graphs && written ? 0 : 1;
}
