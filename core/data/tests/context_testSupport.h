#pragma once

// Support for the tests of the scene context, the calibrations, the stream
// description and the matrix utilities: Qt-warning capture and small fixture
// files written into a temporary folder (log capture: vyrTest::LogCapture).

#include "LogCapture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <ostream>
#include <utility>
#include <vector>

// Readable Qt strings and string lists in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '(' << list.join(QStringLiteral(" | ")).toStdString() << ')';
}

namespace vyrTest
{

// Collects the messages sent to Qt's message handler while it lives.
class QtMessages
{
public:
    QtMessages() { m_previous = qInstallMessageHandler(&QtMessages::handler); current() = this; }
    ~QtMessages()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    QStringList messages;

private:
    static QtMessages*& current()
    {
        static QtMessages* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (current())
            current()->messages.append(text);
    }
    QtMessageHandler m_previous;
};

// A temporary folder for fixture files.
class Files
{
public:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace vyrTest
