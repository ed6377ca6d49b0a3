#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// The bytes of a data-flow index file as this object last stored them.
//
// Every store replaces the file atomically (a temporary file renamed over
// it), so a crash never leaves a cut index. A whole text goes through
// QSaveFile. Appending one frame costs only the frame's bytes: the previous
// version of the file is kept as a hidden hard link beside it (".<name>.0~"
// or ".<name>.1~"); the frames it lacks and the closing tag are written into
// it and it is renamed over the index, while the version it replaces becomes
// the next hidden link. A hidden version that another name links to as well
// is never written into; a fresh file takes its place. The hidden link is removed when the object goes.
class vyrDataFlowIndexFile
{
public:
    vyrDataFlowIndexFile() = default;
    ~vyrDataFlowIndexFile();

    vyrDataFlowIndexFile(const vyrDataFlowIndexFile&) = delete;
    vyrDataFlowIndexFile& operator=(const vyrDataFlowIndexFile&) = delete;

    // True when the file at path is still the one this object stored last
    // (same file, size and modification time) and ends with a closing tag
    // before which a frame can be appended.
    bool canAppend(const QString& path) const;

    // Replaces the file with the whole text. closing is the root's closing
    // tag with which the text ends, or empty when nothing can be appended.
    bool storeAll(const QString& path, const QByteArray& text, const QByteArray& closing);

    // Inserts the text of one child element before the closing tag; needs
    // canAppend(path).
    bool append(const QString& path, const QByteArray& childText);

    // Forgets what was stored; the next store writes the whole text.
    void invalidate();

    const QByteArray& text() const { return m_text; }

private:
    QString shadowName(int index) const;
    bool recordIdentity();
    void dropShadow();

    bool m_valid = false;
    QString m_path;
    QByteArray m_text;
    QByteArray m_closing;

    // Identity of the file as stored last.
    qint64 m_device = 0;
    qint64 m_inode = 0;
    qint64 m_size = -1;
    qint64 m_mtimeSec = 0;
    qint64 m_mtimeNsec = 0;

    // The hidden link to the previous version (-1: none) and the length of
    // the part of that version that the current text begins with.
    int m_shadow = -1;
    qint64 m_shadowPrefix = 0;
    // Identity of that version (device, inode, size and modification time),
    // checked before its bytes are reused.
    struct stat m_shadowInfo = {};
};
