// The multi-camera trajectory fusion program: two recorded RGB-D cameras of
// one room processed side by side, people detected and tracked in each; a
// key pressed in the window matches and fuses the two cameras' trajectories
// into the reference camera's image, with a report, plots and graphs.

#include "TrajFusionStartUp.h"

#include "mroLogger.h"
#include "mroPluginManager.h"
#include "ProgramHelp.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: trajfusion <start frame> <detection parameter folder> <root folder/> <recording of camera 0>\n"
               "                  <recording of camera 1 (reference)>\n"
               "Processes two recorded cameras side by side in a window; a key press matches and fuses\n"
               "their trajectories. <root folder>/initVideo1/ and initVideo2/ hold each camera's\n"
               "vyr_context.xml and paramTracking.txt.\n");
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
