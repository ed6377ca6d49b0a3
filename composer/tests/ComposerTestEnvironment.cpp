// The environment of every composer test: an application (the display needs
// one; the platform is offscreen), the acquisition and run-length blob
// plug-ins loaded by the plug-in manager as programs load them, and the test
// processes of ComposerTestProcesses.h.

#include "ComposerTestProcesses.h"
#include "PluginFolder.h"
#include "mroPluginManager.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace {

class ComposerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "composer_test";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: destroyed among the static
        // objects at exit, it would outlive parts of Qt it needs.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        m_folder = std::make_unique<vyrTest::PluginFolder>(
            QStringList{QStringLiteral(VYR_ACQUISITION_PLUGIN_FILE), QStringLiteral(VYR_RLE_PLUGIN_FILE)});
        ASSERT_TRUE(m_folder->isValid());
        ASSERT_TRUE(mroPluginManager::instance()->initialize());
        composerTest::registerTestProcesses();
    }
    void TearDown() override { mroPluginManager::instance()->uninitialize(); }

private:
    std::unique_ptr<vyrTest::PluginFolder> m_folder;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ComposerEnvironment);

} // namespace
