/*
 * Waits at the end of a frame while Qt keeps handling events, and reports Esc. An application-wide
 * filter records the key press and ends the wait's local event loop.
 */
#include "FrameKeyWait.h"

#include "ConsoleWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

namespace
{

// Watches every key press of the application for Esc; the wait's own event
// loop ends as soon as it comes.
class EscapeFilter : public QObject
{
public:
    bool pressed = false;
    QEventLoop* loop = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            pressed = true;
            if (loop)
                loop->quit();
        }
        // Esc is recorded but not swallowed, so the windows still receive it.
        return QObject::eventFilter(watched, event);
    }
};

// Without an application object this returns null and a later call tries again; afterwards the
// same filter is reused.
EscapeFilter* filter()
{
    static EscapeFilter* installed = nullptr;
    if (!installed && QCoreApplication::instance()) {
        installed = new EscapeFilter;
        QCoreApplication::instance()->installEventFilter(installed);
    }
    return installed;
}

} // namespace

bool FrameKeyWait::escapePressed(int milliseconds)
{
    EscapeFilter* watch = filter();
    if (!watch)
        return false;
    if (milliseconds <= 0 || !standardInputIsTerminal()) {
        QCoreApplication::processEvents();
    } else if (!watch->pressed) {
        QEventLoop loop;
        watch->loop = &loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop is a local object, so the filter must not keep its address.
        watch->loop = nullptr;
    }
    const bool pressed = watch->pressed;
    // Reading the key press consumes it, so one Esc ends one wait only.
    watch->pressed = false;
    return pressed;
}
