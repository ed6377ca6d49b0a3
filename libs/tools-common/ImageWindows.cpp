/*
 * Keeps one label widget per name in a map that fills as pictures are shown. showImage is the
 * function that adds windows; the lookup and the key wait only read the map. Being Qt widgets, the
 * windows need the application object to exist before the first showImage.
 */
#include "tools-common/ImageWindows.h"

#include "monitoring/KeyWait.h"
#include "vyrConsoleWait.h"
#include "vyrViewHelpers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QString>

#include <map>

namespace {

// The windows live as long as the program: they must not be destroyed after
// the application object, which static destruction would do.
std::map<std::string, QLabel*>& windows()
{
    static auto* all = new std::map<std::string, QLabel*>;
    return *all;
}

} // namespace

void showImage(const std::string& name, const cv::Mat& image)
{
    // A reference into the map: a new name gets a null entry, and the assignment below stores the
    // window there.
    QLabel*& window = windows()[name];
    if (!window) {
        window = new QLabel;
        window->setWindowTitle(QString::fromStdString(name));
        window->show();
    }
    window->setPixmap(vyrViewHelpers::pixmapFromBgr(image));
    window->adjustSize();
}

QWidget* imageWindow(const std::string& name)
{
    // find, unlike [], adds no entry for an unknown name.
    const auto found = windows().find(name);
    return found == windows().end() ? nullptr : found->second;
}

int waitKeyOnImages(int milliseconds)
{
    const QWidget* shown = nullptr;
    for (const auto& entry : windows())
        if (entry.second && entry.second->isVisible())
            shown = entry.second;
    // With no visible window there is nothing to wait on, but pending Qt events are still handled.
    if (!shown) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        return -1;
    }
    return waitKey(vyrConsoleWait::inputIsTerminal() ? milliseconds : 0, shown);
}
