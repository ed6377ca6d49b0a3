// The multi-camera trajectory fusion program: two recorded RGB-D cameras of
// one room processed side by side, people detected and tracked in each; a
// key pressed in the window matches and fuses the two cameras' trajectories
// into the reference camera's image, with a report, plots and graphs.

#include "TrajFusionStartUp.h"

#include "mroLogger.h"
#include "mroPluginManager.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    TrajFusionStartUp::Arguments arguments;
    if (!TrajFusionStartUp::parse(argc, argv, arguments)) {
        TrajFusionStartUp::readme(argc);
        return 2;
    }
    int status = 0;
    {
        QApplication application(argc, argv);
        mroLogger::instance()->setLevel(16);
        mroLogger::instance()->attachConsole();
        mroPluginManager::instance()->initialize();

        TrajFusionStartUp program;
        if (!program.build(arguments)) {
            status = 1;
        } else {
            program.start();
            application.exec();
            program.stop();
            qDebug().noquote() << "End of application " + QString(112, QLatin1Char('_'));
        }
    }
    return status;
}
