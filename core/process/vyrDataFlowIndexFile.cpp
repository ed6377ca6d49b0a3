#include "vyrDataFlowIndexFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool statFile(const QString& path, struct stat& info)
{
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &info) == 0;
}

void removeFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
}

// Writes the bytes of text from the given offset on and cuts the file to the
// end of them. With offset 0 the file is made anew; otherwise it must exist
// and still be the expected one (device, inode, size and modification time),
// since its first offset bytes are trusted to equal those of text, and no
// other name may link to it, since writing would change that name's file.
bool writeFrom(const QString& path, qint64 offset, const QByteArray& text, const struct stat* expected)
{
    QFile file(path);
    if (offset == 0) {
        removeFile(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    } else {
        if (!expected || !file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return false;
        struct stat info;
        if (::fstat(file.handle(), &info) != 0 || info.st_dev != expected->st_dev
            || info.st_ino != expected->st_ino || info.st_nlink != 1 || info.st_size != expected->st_size
            || info.st_size < offset
            || info.st_mtim.tv_sec != expected->st_mtim.tv_sec || info.st_mtim.tv_nsec != expected->st_mtim.tv_nsec)
            return false;
    }
    bool ok = file.seek(offset);
    const qint64 count = text.size() - offset;
    ok = ok && file.write(text.constData() + offset, count) == count;
    ok = ok && file.flush() && file.resize(text.size());
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}
} // namespace

vyrDataFlowIndexFile::~vyrDataFlowIndexFile()
{
    dropShadow();
}

QString vyrDataFlowIndexFile::shadowName(int index) const
{
    const QFileInfo info(m_path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".%1~").arg(index);
}

void vyrDataFlowIndexFile::dropShadow()
{
    if (m_shadow >= 0)
        removeFile(shadowName(m_shadow));
    m_shadow = -1;
    m_shadowPrefix = 0;
}

void vyrDataFlowIndexFile::invalidate()
{
    dropShadow();
    m_valid = false;
    m_text.clear();
    m_closing.clear();
}

bool vyrDataFlowIndexFile::recordIdentity()
{
    struct stat info;
    if (!statFile(m_path, info))
        return false;
    m_device = qint64(info.st_dev);
    m_inode = qint64(info.st_ino);
    m_size = qint64(info.st_size);
    m_mtimeSec = qint64(info.st_mtim.tv_sec);
    m_mtimeNsec = qint64(info.st_mtim.tv_nsec);
    return m_size == m_text.size();
}

bool vyrDataFlowIndexFile::canAppend(const QString& path) const
{
    if (!m_valid || m_closing.isEmpty() || path.isEmpty() || path != m_path)
        return false;
    struct stat info;
    if (!statFile(path, info))
        return false;
    return qint64(info.st_dev) == m_device && qint64(info.st_ino) == m_inode && qint64(info.st_size) == m_size
           && qint64(info.st_mtim.tv_sec) == m_mtimeSec && qint64(info.st_mtim.tv_nsec) == m_mtimeNsec;
}

bool vyrDataFlowIndexFile::storeAll(const QString& path, const QByteArray& text, const QByteArray& closing)
{
    invalidate();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return false;

    m_path = path;
    // Hidden links left by a run that ended without cleaning up.
    removeFile(shadowName(0));
    removeFile(shadowName(1));
    m_text = text;
    m_closing = text.endsWith(closing) ? closing : QByteArray();
    m_valid = recordIdentity();
    return true;
}

bool vyrDataFlowIndexFile::append(const QString& path, const QByteArray& childText)
{
    if (!canAppend(path))
        return false;

    // The text grows in place; only the new bytes are copied.
    const qint64 prefix = m_text.size() - m_closing.size();
    m_text.chop(m_closing.size());
    m_text.append(childText);
    m_text.append(m_closing);
    const QByteArray& next = m_text;

    // Bring the hidden previous version up to the new text, or write the new
    // text whole into a fresh hidden file when there is none or it is no
    // longer the file this object left (removed or replaced meanwhile).
    const int temporary = m_shadow >= 0 ? m_shadow : 0;
    bool written = m_shadow >= 0 && writeFrom(shadowName(temporary), m_shadowPrefix, next, &m_shadowInfo);
    if (!written)
        written = writeFrom(shadowName(temporary), 0, next, nullptr);
    if (!written) {
        removeFile(shadowName(temporary));
        m_shadow = -1;
        invalidate();
        return false;
    }

    // Keep the version being replaced under the other hidden name, then put
    // the new version in place in one step.
    const int keep = 1 - temporary;
    const QString keepName = shadowName(keep);
    removeFile(keepName);
    const bool linked = ::link(QFile::encodeName(path).constData(), QFile::encodeName(keepName).constData()) == 0;
    if (::rename(QFile::encodeName(shadowName(temporary)).constData(), QFile::encodeName(path).constData()) != 0) {
        if (linked)
            removeFile(keepName);
        removeFile(shadowName(temporary));
        m_shadow = -1;
        invalidate();
        return false;
    }

    // The hidden link now holds the version just replaced, as stored last.
    m_shadow = linked ? keep : -1;
    m_shadowPrefix = prefix;
    m_shadowInfo.st_dev = dev_t(m_device);
    m_shadowInfo.st_ino = ino_t(m_inode);
    m_shadowInfo.st_size = off_t(m_size);
    m_shadowInfo.st_mtim.tv_sec = time_t(m_mtimeSec);
    m_shadowInfo.st_mtim.tv_nsec = long(m_mtimeNsec);
    m_valid = recordIdentity();
    return true;
}
