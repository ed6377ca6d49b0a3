/*
 * Checks the logger, the process factory, the plug-in manager, the copying of processes and the
 * environment the tests run in. Factory, manager and logger are single objects reached through
 * instance(), and VYR_PLUGIN_PATH and the working folder belong to the whole program, so what one
 * test changes is seen by the next. The tests therefore put back or clear what they touch: levels
 * through a guard, the factory's own test type by unregistering it, and the manager by
 * uninitialize().
 */
#include "mroAbstractData.h"
#include "mroAbstractProcess.h"
#include "mroAbstractProcessFactory.h"
#include "mroLogEngine.h"
#include "mroLogger.h"
#include "mroPlugin.h"
#include "mroPluginManager.h"

#include "LevelGuard.h"
#include "LogCapture.h"
#include "PluginFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using vyrTest::LevelGuard;
using vyrTest::LogCapture;

QString testPluginDir()
{
    return QStringLiteral(VYR_BUILD_DIR "/tests/plugins");
}

} // namespace

TEST(Logger, EntryWrittenOnlyWhenLevelAtMostEntryLevel)
{
    struct Case
    {
        int loggerLevel;
        int entryLevel;
        bool written;
    };
    // An entry passes when the logger's level is at most its own: at logger level 16, entries of
    // 16 and 17 are written and one of 1 is not. The pairs of equal levels pin the limit itself.
    const Case cases[] = {
        {0, 0, true}, {1, 0, false}, {1, 1, true}, {16, 1, false},
        {16, 16, true}, {16, 17, true}, {17, 16, false}, {256, 256, true},
    };
    for (const Case& c : cases) {
        LevelGuard level(c.loggerLevel);
        LogCapture log;
        mroLogEngine(c.entryLevel, false).stream() << "entry";
        EXPECT_EQ(log.contains(c.entryLevel, QStringLiteral("entry")), c.written)
            << "logger level " << c.loggerLevel << ", entry level " << c.entryLevel;
    }
}

TEST(Logger, StreamSeparatesItemsByOneBlankWithoutQuotes)
{
    LevelGuard level(0);
    LogCapture log;
    // Literals and QStrings are mixed because a QDebug stream quotes a QString by default but not
    // a literal; the expected text has no quotes for either.
    mroLogEngine(1, false).stream() << "Using default implementation of"
                                    << QStringLiteral("virtual bool X::read(const QString&)") << "for"
                                    << QString::fromLatin1("vyrDataBlob");
    // Has to stop the test when it fails, since the next check reads entries[0].
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].second,
              QStringLiteral("Using default implementation of virtual bool X::read(const QString&) for vyrDataBlob"));
}

TEST(ProcessFactory, RefusesEmptyNullAndDuplicateTypes)
{
    auto* factory = mroAbstractProcessFactory::instance();
    // Only registration is tested here, so the creator is never called and may return null.
    auto creator = []() -> mroAbstractProcess* { return nullptr; };
    EXPECT_FALSE(factory->registerProcessType(QString(), creator, QStringLiteral("F")));
    EXPECT_FALSE(factory->registerProcessType(QStringLiteral("factoryNullCreator"), nullptr, QStringLiteral("F")));
    EXPECT_TRUE(factory->registerProcessType(QStringLiteral("factoryOnce"), creator, QStringLiteral("F")));
    // The family differs from the first call's, so that the check after it shows the refused call
    // left the first registration, with family F, as it was.
    EXPECT_FALSE(factory->registerProcessType(QStringLiteral("factoryOnce"), creator, QStringLiteral("G")));
    EXPECT_EQ(factory->family(QStringLiteral("factoryOnce")), QStringLiteral("F"));
    EXPECT_EQ(factory->create(QStringLiteral("noSuchType")), nullptr);
    // Keeps the type out of the factory for the tests that follow.
    factory->unregisterProcessType(QStringLiteral("factoryOnce"));
}

TEST(PluginManager, LoadsTestPluginAndCreatesItsTypeByName)
{
    // The folder holds the test plug-in and a stray file that is not a library.
    const vyrTest::PluginFolder folder({testPluginDir() + "/libtoolkitTestPlugin.so"});
    ASSERT_TRUE(folder.isValid());
    QFile stray(folder.filePath("README.txt"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a plug-in\n");
    stray.close();

    // Level 16 lets the plug-in's message of level 17 through. Guard and capture must both be in
    // place before initialize(), which is when the plug-in registers its type.
    LevelGuard level(16);
    LogCapture log;
    auto* manager = mroPluginManager::instance();
    EXPECT_TRUE(manager->initialize());

    // One plug-in, although the folder holds two files: the stray text file is passed over without
    // making initialize() fail.
    ASSERT_EQ(manager->plugins().size(), 1);
    EXPECT_EQ(manager->plugins().front()->name(), QStringLiteral("toolkitTestProcessPlugin"));
    // The second registration of the same type failed and was reported.
    EXPECT_TRUE(log.contains(17, QStringLiteral("Unable to register toolkitTestProcess type")));

    std::unique_ptr<mroAbstractProcess> process(
        mroAbstractProcessFactory::instance()->create(QStringLiteral("toolkitTestProcess")));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->identifier(), QStringLiteral("toolkitTestProcess"));
    // The class name comes through the virtual metaObject(), so it shows that the object is of the
    // plug-in's own class and not a plain mroAbstractProcess.
    EXPECT_EQ(QString::fromLatin1(process->metaObject()->className()), QStringLiteral("toolkitTestProcess"));
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(QStringLiteral("toolkitTestProcess")),
              QStringLiteral("mroAbstractProcess"));

    manager->uninitialize();
    EXPECT_TRUE(manager->plugins().isEmpty());
}

TEST(PluginManager, MissingFolderIsReportedAsFalse)
{
    ::setenv("VYR_PLUGIN_PATH", "/nonexistent/vyr/plugins", 1);
    auto* manager = mroPluginManager::instance();
    EXPECT_FALSE(manager->initialize());
    // Leaves the shared manager uninitialised for the tests after this one, also when initialize()
    // failed.
    manager->uninitialize();
    ::unsetenv("VYR_PLUGIN_PATH");
}

TEST(PluginManager, DefaultFolderIsPluginsBesideTheProgramFolder)
{
    ::unsetenv("VYR_PLUGIN_PATH");
    // Asked without initialize() first: the folder is worked out from the program's place, not
    // from what has been loaded.
    const QStringList paths = mroPluginManager::instance()->paths();
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.front(), QDir::cleanPath(QStringLiteral(VYR_BUILD_DIR "/plugins")));
}

// A folder named relative to the program (the operator plug-ins') is taken
// beside the plug-in folder, never in the working folder.
TEST(PluginManager, LocatesFoldersFromTheProgramNotTheWorkingFolder)
{
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkpath(QStringLiteral("plugins/operators")));
    // Kept so that the working folder can be put back before the temporary folder is removed.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(other.path())); // "plugins/operators" exists here too
    auto* manager = mroPluginManager::instance();
    struct Case
    {
        const char* pluginPath; // VYR_PLUGIN_PATH; null: unset
        QString name;
        QString located;
    };
    const QString build = QDir::cleanPath(QStringLiteral(VYR_BUILD_DIR));
    // The name is resolved against the parent of a plug-in folder: "/nonexistent/plugins" with
    // "no/such" gives "/nonexistent/no/such". An absolute name comes back unchanged and an empty
    // one stays empty.
    const Case cases[] = {
        {nullptr, QStringLiteral("plugins/operators"), build + QStringLiteral("/plugins/operators")},
        {nullptr, QStringLiteral("/elsewhere/operators"), QStringLiteral("/elsewhere/operators")},
        {nullptr, QString(), QString()},
        // With the override: beside the first of its folders that holds the
        // name, else beside the program's own; when none holds it, beside
        // the first one.
        {"/nonexistent/plugins:" VYR_BUILD_DIR "/plugins", QStringLiteral("plugins/operators"),
         build + QStringLiteral("/plugins/operators")},
        {"/nonexistent/plugins", QStringLiteral("plugins/operators"), build + QStringLiteral("/plugins/operators")},
        {"/nonexistent/plugins", QStringLiteral("no/such"), QStringLiteral("/nonexistent/no/such")},
    };
    for (const Case& c : cases) {
        // A null pluginPath cannot be added to a std::string, hence the words in its place.
        SCOPED_TRACE(c.name.toStdString() + " with " + (c.pluginPath ? c.pluginPath : "no VYR_PLUGIN_PATH"));
        if (c.pluginPath)
            ::setenv("VYR_PLUGIN_PATH", c.pluginPath, 1);
        else
            ::unsetenv("VYR_PLUGIN_PATH");
        EXPECT_EQ(manager->locate(c.name), c.located);
    }
    ::unsetenv("VYR_PLUGIN_PATH");
    QDir::setCurrent(before);
}

TEST(ProcessCopy, CopiesTheToolkitPart)
{
    // Both values are set on a alone, so b can only have them from copy().
    mroAbstractProcess a, b;
    a.setParameter(QStringLiteral("k"), 3);
    a.setMetaData(QStringLiteral("m"), QStringLiteral("v"));
    b.copy(a);
    EXPECT_EQ(b.parameter(QStringLiteral("k")).toInt(), 3);
    EXPECT_EQ(b.metaData(QStringLiteral("m")).toString(), QStringLiteral("v"));
}

TEST(TestEnvironment, RunsHeadlessInAFixedTimeZone)
{
    // Nothing here sets these variables: they have to come from whatever starts the tests.
    // EXPECT_STREQ takes a null pointer, so an unset variable fails the check instead of crashing.
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "offscreen");
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Paris");
}
