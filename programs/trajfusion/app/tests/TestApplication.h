#pragma once

#include <QApplication>

// The tests' application object, made on first use (headless under the
// tests' offscreen platform).
inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "trajfusion_app_test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}
