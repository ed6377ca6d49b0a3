// The configuration a sample chain runs with: the sample one (with the
// committed detection models and the build's operators) or one given, with
// the scene's context where the programs read it.

#include "sample-chain/SampleChain.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The file's whole text; empty when it cannot be read.
std::string readText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class SampleChainConfiguration : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(scene.ok()) << scene.error(); }

    sampleChain::RenderedScene scene{QStringLiteral("walk-sit-leave.json")};
};

} // namespace

TEST_F(SampleChainConfiguration, TheSampleTakesTheCommittedModelsTheBuildsOperatorsAndTheScenesContext)
{
    const std::string cfg = sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile());
    ASSERT_FALSE(cfg.empty());
    EXPECT_EQ(readText(cfg + "/depthSegmentation/paramsNew.txt"),
              readText(VYR_SOURCE_DIR "/plugins/depth-people/models/paramsNew.txt"));
    EXPECT_EQ(readText(cfg + "/DescriptionBasedEventRecognition/vyr_context.xml"), readText(scene.contextFile()));
    const std::string parameters = readText(cfg + "/DescriptionBasedEventRecognition/EventRecognitionParameters.xml");
    EXPECT_NE(parameters.find("<OperatorPluginPath>\"" VYR_BUILD_DIR "/plugins/operators"), std::string::npos)
        << parameters;
    EXPECT_NE(parameters.find("<XML3FileName>\"" + scene.workFolder().toStdString() + "/events.xml\""),
              std::string::npos)
        << parameters;

    // Written again over the first: the same folder, nothing left over.
    std::ofstream(cfg + "/left-over.txt") << "x";
    EXPECT_EQ(sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile()), cfg);
    EXPECT_FALSE(std::filesystem::exists(cfg + "/left-over.txt"));
}

TEST_F(SampleChainConfiguration, AGivenConfigurationIsCopiedAsItIsWithTheScenesContext)
{
    QTemporaryDir given;
    const std::string folder = given.path().toStdString();
    std::filesystem::create_directories(folder + "/depthSegmentation");
    std::ofstream(folder + "/depthSegmentation/paramsNew.txt") << "own detection settings";

    const std::string cfg =
        sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile(), given.path().toStdString());
    ASSERT_FALSE(cfg.empty());
    EXPECT_EQ(readText(cfg + "/depthSegmentation/paramsNew.txt"), "own detection settings");
    EXPECT_EQ(readText(cfg + "/DescriptionBasedEventRecognition/vyr_context.xml"), readText(scene.contextFile()));
    // No recognition settings given, none made up.
    EXPECT_FALSE(std::filesystem::exists(cfg + "/DescriptionBasedEventRecognition/EventRecognitionParameters.xml"));

    EXPECT_EQ(sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile(), folder + "/missing"), "");
}
