/*
 * Waits for a key by running a nested event loop, so windows keep being serviced meanwhile. The
 * loop ends through an application-wide event filter that catches a press, a single-shot timeout,
 * or a poll of the window's visibility. The caller gets the key the filter stored, or its initial
 * -1.
 */
#include "monitoring/KeyWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Ends the wait on the first key press the application receives.
class KeyCatcher : public QObject
{
public:
    explicit KeyCatcher(QEventLoop& loop) : m_loop(loop) {}

    int key = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && key < 0) {
            const auto* press = static_cast<QKeyEvent*>(event);
            // Keys without text, such as the arrows, fall through to Qt's key code.
            if (press->key() == Qt::Key_Escape)
                key = 27;
            else if (!press->text().isEmpty())
                key = press->text().at(0).toLatin1();
            else
                key = press->key();
            m_loop.quit();
            // Consumes the press, so the focused widget does not act on it too.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

} // namespace

int waitKey(int milliseconds, const QWidget* window)
{
    if (!QCoreApplication::instance() || !window || !window->isVisible())
        return -1;
    QEventLoop loop;
    KeyCatcher catcher(loop);
    QCoreApplication::instance()->installEventFilter(&catcher);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A closed window is seen within a few milliseconds.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop, window] {
        if (!window->isVisible())
            loop.quit();
    });
    // A zero timeout still lets pending events be handled before the loop ends.
    timeout.start(milliseconds > 0 ? milliseconds : 0);
    watch.start(10);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&catcher);
    return catcher.key;
}
