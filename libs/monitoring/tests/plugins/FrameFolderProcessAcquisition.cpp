/*
 * Plays a folder of recorded views as if it were a camera, through the factory's acquisition
 * interface. Registration puts the class in the process factory, and each later grab hands out the
 * next readable view as colour image, depth image and time stamp. The first grab reads the
 * environment and lists the folder, so both variables must be set before it.
 */
#include "FrameFolderProcessAcquisition.h"

#include "monitoring/FrameFolders.h"
#include "mroAbstractProcessFactory.h"
#include "vyrAbstractDataStream.h"
#include "vyrDataImage.h"

#include <QApplication>
#include <QWidget>

#include <iostream>

namespace {
mroAbstractProcess* createFrameFolderProcessAcquisition()
{
    return new FrameFolderProcessAcquisition;
}
} // namespace

FrameFolderProcessAcquisition::FrameFolderProcessAcquisition()
    : vyrAbstractProcessAcquisition(new vyrAbstractProcessAcquisitionPrivate)
{
}

bool FrameFolderProcessAcquisition::registered()
{
    // The class is registered under this type name, so asking the factory for that name creates
    // the folder reader.
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("opencvProcessAcquisition"), createFrameFolderProcessAcquisition,
        QStringLiteral("vyrAbstractProcessAcquisition"));
}

void FrameFolderProcessAcquisition::setStream(QSharedPointer<vyrAbstractDataStream>& stream)
{
    auto* d = static_cast<vyrAbstractProcessAcquisitionPrivate*>(d_ptr);
    d->stream = stream;
    std::cout << "test camera: " << (stream ? stream->device().toStdString() : std::string()) << std::endl;
}

bool FrameFolderProcessAcquisition::acquire()
{
    auto* d = static_cast<vyrAbstractProcessAcquisitionPrivate*>(d_ptr);
    if (!m_listed) {
        m_listed = true;
        m_root = qEnvironmentVariable("VYR_TEST_CAMERA_FOLDER").toStdString();
        // An empty variable stays empty here; adding the slash would turn it into the file
        // system's root.
        if (!m_root.empty() && m_root.back() != '/')
            m_root += '/';
        if (!m_root.empty())
            getFileList(m_root, m_views);
        const int idleMs = qEnvironmentVariableIntValue("VYR_TEST_CAMERA_IDLE_MS");
        m_idle = idleMs > 0;
        // The idle time counts from the first grab, not from construction; unset or zero means no
        // wait.
        m_readyAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMs);
    }
    if (m_idle) {
        if (std::chrono::steady_clock::now() < m_readyAt) {
            ++m_idleGrabs;
            return false;
        }
        m_idle = false;
        std::cout << "test camera: " << m_idleGrabs << " grabs without a frame" << std::endl;
    }
    if (!d->image)
        d->image = QSharedPointer<vyrDataImage>(new vyrDataImage);
    if (!d->depth)
        d->depth = QSharedPointer<vyrDataImage>(new vyrDataImage);
    // The index moves on before the read, so an unreadable view is skipped and not retried: if
    // view 1 fails, the second grab gives view 2.
    while (m_next < m_views.size()) {
        vyrDataImage depth;
        vyrDataImage colour;
        CSynchronizer stamp;
        if (getImages(m_root, m_views[m_next++], depth, colour, stamp)) {
            d->image->setImage(colour.getImage());
            d->depth->setImage(depth.getImage());
            setSynchronizer(stamp);
            return true;
        }
    }
    // The end of the recording: the user closes the windows.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    return false;
}
