/*
 * Tests the colour segmentation plug-in from outside, through the plug-in loader, the process
 * factory and the abstract segmentation interface. newSegmentation() loads the plug-in and creates
 * a process by its type name; a test then sets an acquisition image, lets learn() run segment()
 * over it and reads the published segmentation image. The tests cover registration, unusable
 * input, reuse of the mask's buffer and the separation of two processes.
 */
#include "mroAbstractProcessFactory.h"
#include "mroPlugin.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrDataImage.h"

#include "ConsoleOutput.h"
#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>

namespace
{

const QString Type = QStringLiteral("mogBgSubProcessSegmentation");

mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

std::unique_ptr<vyrAbstractProcessSegmentation> newSegmentation()
{
    // The plug-in is loaded first, since the factory knows the type only after registration. A
    // failed load gives null, which the callers check with ASSERT_TRUE.
    return plugin() ? vyrTest::createProcess<vyrAbstractProcessSegmentation>(Type) : nullptr;
}

QSharedPointer<vyrDataImage> image(const cv::Mat& m)
{
    QSharedPointer<vyrDataImage> i(new vyrDataImage);
    i->setImage(m);
    return i;
}

// A grey frame with a coloured square.
cv::Mat frame(cv::Size size, cv::Rect square = cv::Rect(), cv::Scalar colour = cv::Scalar(30, 200, 40))
{
    cv::Mat m(size, CV_8UC3, cv::Scalar(120, 120, 120));
    // The default rectangle has area 0 and leaves the frame plain grey.
    if (square.area() > 0)
        m(square).setTo(colour);
    return m;
}

// Runs the process on `frames` grey frames (the background is learned).
void learn(vyrAbstractProcessSegmentation& s, int frames)
{
    // The capture keeps the driver's traces off the test's output. A failing ASSERT_TRUE leaves
    // only the lambda, so the calling test goes on.
    vyrTest::ConsoleOutput::of([&] {
        for (int k = 0; k < frames; ++k)
            ASSERT_TRUE(s.segment());
    });
}

} // namespace

TEST(ColourMogPlugin, RegistersItsProcessType)
{
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("mogBgSubProcessSegmentationPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_TRUE(plugin()->description().isEmpty());
    EXPECT_TRUE(plugin()->tags().isEmpty());
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessSegmentation"));
    {
        // Loading has already registered the type, so this initialize() is the second attempt and
        // must produce the warning.
        const auto log = vyrTest::LogCapture::warnings();
        EXPECT_TRUE(plugin()->initialize()) << "a second registration fails, the plug-in still succeeds";
        EXPECT_TRUE(log.contains(17, QStringLiteral("Unable to register mogBgSubProcessSegmentation type")))
            << log.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(plugin()->uninitialize());
}

TEST(ColourMogPlugin, WithoutAnUsableImageNothingIsPublished)
{
    auto s = newSegmentation();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->segment()) << "no acquisition image";
    EXPECT_TRUE(s->getSegmentationImage().isNull());

    QSharedPointer<vyrDataImage> in = image(frame(cv::Size(64, 48)));
    s->setAcquisitionImage(in);
    learn(*s, 1);
    QSharedPointer<vyrDataImage> published = s->getSegmentationImage();
    ASSERT_FALSE(published.isNull());
    // This header keeps the first buffer alive for the whole test, so the address comparisons
    // below cannot be fooled by freed memory being handed out again.
    const cv::Mat first = published->getImage();
    ASSERT_EQ(first.size(), cv::Size(64, 48));
    EXPECT_EQ(first.type(), CV_8UC1);

    QSharedPointer<vyrDataImage> none;
    s->setAcquisitionImage(none);
    EXPECT_FALSE(s->segment());
    EXPECT_EQ(s->getSegmentationImage(), published);
    EXPECT_EQ(published->getImage().data, first.data) << "the mask is left as it was";

    // One image has too few channels, the other has three of 16 bits; both must be refused before
    // the published mask is touched.
    for (const cv::Mat& wrong : {cv::Mat(48, 64, CV_8UC1, cv::Scalar(0)), cv::Mat(48, 64, CV_16UC3, cv::Scalar(0))}) {
        QSharedPointer<vyrDataImage> bad = image(wrong);
        s->setAcquisitionImage(bad);
        EXPECT_FALSE(s->segment()) << "type " << wrong.type();
        EXPECT_EQ(published->getImage().data, first.data);
    }

    // Unlike a missing image, an image object without pixels counts as success: the process skips
    // the frame and publishes its last mask again.
    QSharedPointer<vyrDataImage> empty = image(cv::Mat());
    s->setAcquisitionImage(empty);
    EXPECT_TRUE(s->segment()) << "an empty frame is skipped";
    EXPECT_EQ(published->getImage().data, first.data) << "and leaves the previous mask";
}

TEST(ColourMogPlugin, OneImageObjectCarriesEachFramesMask)
{
    auto s = newSegmentation();
    ASSERT_TRUE(s);
    QSharedPointer<vyrDataImage> in = image(frame(cv::Size(160, 120)));
    s->setAcquisitionImage(in);
    learn(*s, 60);
    QSharedPointer<vyrDataImage> published = s->getSegmentationImage();
    ASSERT_FALSE(published.isNull());
    EXPECT_EQ(cv::countNonZero(published->getImage()), 0) << "the learned background";
    // Only the address is kept here. A cv::Mat copy would count as a holder and force a new
    // buffer.
    const uchar* buffer = published->getImage().data;

    // A square of 40 x 40 pixels (400 cells, above the smallest region kept).
    const cv::Rect square(60, 40, 40, 40);
    // The process shares this image object, so new pixels reach it without another
    // setAcquisitionImage().
    in->setImage(frame(cv::Size(160, 120), square));
    ASSERT_TRUE(s->segment());
    EXPECT_EQ(s->getSegmentationImage(), published) << "the same image object";
    // From here the test holds a header on the mask, so the next segment() can no longer write
    // into this buffer.
    const cv::Mat mask = published->getImage();
    EXPECT_EQ(mask.data, buffer) << "rewritten in place while nobody keeps the mask";
    EXPECT_EQ(cv::countNonZero(mask(square)), square.area());
    EXPECT_EQ(cv::countNonZero(mask), square.area());

    // The caller keeps that mask: the next frame does not overwrite it.
    const cv::Mat kept = mask;
    in->setImage(frame(cv::Size(160, 120)));
    ASSERT_TRUE(s->segment());
    EXPECT_EQ(cv::countNonZero(kept), square.area()) << "a kept mask stays as it was";
    EXPECT_NE(published->getImage().data, kept.data);
    EXPECT_EQ(cv::countNonZero(published->getImage()), 0);
}

TEST(ColourMogPlugin, EveryProcessLearnsItsOwnBackground)
{
    auto a = newSegmentation();
    auto b = newSegmentation();
    ASSERT_TRUE(a && b);
    QSharedPointer<vyrDataImage> grey = image(frame(cv::Size(160, 120)));
    a->setAcquisitionImage(grey);
    learn(*a, 60);
    const cv::Rect square(60, 40, 40, 40);
    QSharedPointer<vyrDataImage> withSquare = image(frame(cv::Size(160, 120), square));
    // The second process sees the square from its first frame on, so the square becomes part of
    // its background, while the first process has learned plain grey.
    b->setAcquisitionImage(withSquare);
    learn(*b, 60);

    // Both processes now look at the same image: the first marks all 1600 pixels of the square and
    // the second marks none. A shared model could not give both answers.
    a->setAcquisitionImage(withSquare);
    ASSERT_TRUE(a->segment());
    EXPECT_EQ(cv::countNonZero(a->getSegmentationImage()->getImage()), square.area());
    ASSERT_TRUE(b->segment());
    EXPECT_EQ(cv::countNonZero(b->getSegmentationImage()->getImage()), 0) << "the square is b's background";
}
