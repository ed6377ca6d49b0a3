#include "PluginFolder.h"
#include "ProcessTestSupport.h"

#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrDataImage.h"

#include <gtest/gtest.h>

#include <memory>

// A process plug-in built in this tree, loaded by the plug-in manager from a
// folder that holds only a copy of it, is created by its type name and used
// through its family's interface alone.
TEST(ProcessPlugin, CreatedByTypeNameAndCalledThroughTheFamily)
{
    const QString plugin = QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libvyrTestAcquisitionPlugin.so");
    const vyrTest::PluginFolder folder({plugin});
    ASSERT_TRUE(folder.isValid()) << plugin.toStdString();

    const bool loaded = mroPluginManager::instance()->initialize();
    ASSERT_TRUE(loaded);

    mroAbstractProcessFactory* factory = mroAbstractProcessFactory::instance();
    EXPECT_EQ(factory->family(QStringLiteral("vyrTestProcessAcquisition")),
              QStringLiteral("vyrAbstractProcessAcquisition"));
    EXPECT_EQ(factory->create(QStringLiteral("noSuchProcessType")), nullptr);

    std::unique_ptr<mroAbstractProcess> created(factory->create(QStringLiteral("vyrTestProcessAcquisition")));
    ASSERT_TRUE(created);
    auto* acquisition = qobject_cast<vyrAbstractProcessAcquisition*>(created.get());
    ASSERT_NE(acquisition, nullptr);
    EXPECT_STREQ(acquisition->metaObject()->className(), "vyrTestProcessAcquisition");

    // The plug-in's own operation.
    ASSERT_TRUE(acquisition->acquire());
    ASSERT_TRUE(acquisition->acquire());
    ASSERT_FALSE(acquisition->getImage().isNull());
    ASSERT_FALSE(acquisition->getDepth().isNull());
    EXPECT_EQ(acquisition->getImage()->getImage().cols, 4);
    EXPECT_EQ(acquisition->getDepth()->getImage().at<quint16>(2, 3), 1500);
    EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), 2u);
    EXPECT_EQ(acquisition->getSynchronizer().getMillisecond(), 400);

    // The program hands a flipped matrix back into the plug-in's image object.
    cv::Mat flipped(3, 4, CV_8UC3, cv::Scalar(5, 6, 7));
    acquisition->setImage(flipped);
    EXPECT_EQ(acquisition->getImage()->getImage().data, flipped.data);

    // A family default reached through the plug-in names the plug-in's class.
    {
        LevelGuard level(1);
        LogCapture log;
        EXPECT_TRUE(acquisition->setSpecificParameters({{"ConstructBufferSize", 5}}));
        ASSERT_EQ(log.texts(1).size(), 1);
        EXPECT_EQ(log.texts(1).first(),
                  defaultNotice(QStringLiteral("virtual bool vyrAbstractProcess::setSpecificParameters(const "
                                               "QVariantMap&)"),
                                QStringLiteral("vyrTestProcessAcquisition")));
    }
    EXPECT_EQ(acquisition->getSpecificParameters().value(QStringLiteral("ConstructBufferSize")).toInt(), 5);

    // The stamp travels to the next step of a chain.
    vyrAbstractProcessAcquisition next;
    next.setSynchronizer(acquisition->getSynchronizer());
    EXPECT_EQ(next.getSynchronizer().getFrameNumber(), 2u);
    EXPECT_EQ(next.getSynchronizer().getDateTime(), acquisition->getSynchronizer().getDateTime());

    created.reset();
    mroPluginManager::instance()->uninitialize();
}
