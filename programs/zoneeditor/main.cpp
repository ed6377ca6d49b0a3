/*
 * Starts the zone editor: the arguments are first checked for a help request, then one window is
 * shown and the event loop's result becomes the exit code.
 */
#include "MainWindow.h"
#include "ProgramHelp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: zoneeditor\n"
               "Draws named zones on a camera image and saves them as a scene-context file. Saving needs\n"
               "the camera's calibration file calibration.yml beside the image (vyr-scenegen <scene.json>\n"
               "-o <folder> --frames writes one beside each frame of a generated scene).\n");
    QApplication application(argc, argv);
    MainWindow window;
    window.show();
    return application.exec();
}
