#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace vyrTest
{

// A temporary plug-in folder holding copies of the given plug-in files, laid
// out as programs find theirs: "plugins" beside a "lib" link to the build's
// libraries, where the plug-ins' run path looks. While it lives,
// VYR_PLUGIN_PATH names this folder alone, so that the plug-in manager loads
// only these plug-ins; the variable's previous value comes back afterwards.
class PluginFolder
{
public:
    explicit PluginFolder(const QStringList& pluginFiles)
        : m_hadPrevious(qEnvironmentVariableIsSet("VYR_PLUGIN_PATH")), m_previous(qgetenv("VYR_PLUGIN_PATH"))
    {
        const QDir root(m_root.path());
        m_valid = m_root.isValid() && root.mkdir(QStringLiteral("plugins")) &&
                  QFile::link(QStringLiteral(VYR_BUILD_DIR "/lib"), root.filePath(QStringLiteral("lib")));
        for (const QString& file : pluginFiles)
            m_valid = m_valid && QFile::copy(file, filePath(QFileInfo(file).fileName()));
        qputenv("VYR_PLUGIN_PATH", path().toLocal8Bit());
    }
    ~PluginFolder()
    {
        if (m_hadPrevious)
            qputenv("VYR_PLUGIN_PATH", m_previous);
        else
            qunsetenv("VYR_PLUGIN_PATH");
    }
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    // True when the folder was made and every plug-in file copied into it.
    bool isValid() const { return m_valid; }
    QString path() const { return m_root.filePath(QStringLiteral("plugins")); }
    QString filePath(const QString& name) const { return path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_root;
    bool m_hadPrevious;
    QByteArray m_previous;
    bool m_valid = false;
};

} // namespace vyrTest
