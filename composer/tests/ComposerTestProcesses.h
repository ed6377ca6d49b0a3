#pragma once

// Small processes of the acquisition, segmentation and blob-generation
// families that report what the composer nodes do with them.

#include "mroAbstractProcessFactory.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrAbstractProcessBlobsGeneration.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"

#include <opencv2/core.hpp>

namespace composerTest
{

// What the test processes saw; reset by each test.
struct Probe
{
    int created = 0;
    int deleted = 0;
    int setStreamCalls = 0;
    int acquireCalls = 0;
    int segmentCalls = 0;
    int generateCalls = 0;
    bool succeed = true;
    QSharedPointer<vyrAbstractDataStream> lastStream;

    static Probe& get()
    {
        static Probe probe;
        return probe;
    }
    static void reset() { get() = Probe(); }
};

// Delivers a 4 x 4 colour image whose value is the number of the call.
class TestAcquisition : public vyrAbstractProcessAcquisition
{
public:
    TestAcquisition() { ++Probe::get().created; }
    ~TestAcquisition() override { ++Probe::get().deleted; }
    void setStream(QSharedPointer<vyrAbstractDataStream>& stream) override
    {
        ++Probe::get().setStreamCalls;
        Probe::get().lastStream = stream;
        vyrAbstractProcessAcquisition::setStream(stream);
    }
    bool acquire() override
    {
        const int call = ++Probe::get().acquireCalls;
        if (!getImage())
            getImage().reset(new vyrDataImage);
        getImage()->setImage(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(call)));
        return Probe::get().succeed;
    }
};

// A new, empty mask at every call.
class TestSegmentation : public vyrAbstractProcessSegmentation
{
public:
    TestSegmentation() { ++Probe::get().created; }
    ~TestSegmentation() override { ++Probe::get().deleted; }
    bool segment() override
    {
        ++Probe::get().segmentCalls;
        getSegmentationImage().reset(new vyrDataImage);
        return Probe::get().succeed;
    }
};

// One blob per call.
class TestBlobsGeneration : public vyrAbstractProcessBlobsGeneration
{
public:
    TestBlobsGeneration() { ++Probe::get().created; }
    ~TestBlobsGeneration() override { ++Probe::get().deleted; }
    bool generate() override
    {
        ++Probe::get().generateCalls;
        getBlobs().append(QSharedPointer<vyrDataBlob>(new vyrDataBlob));
        return Probe::get().succeed;
    }
};

template <typename Process>
mroAbstractProcess* create()
{
    return new Process;
}

// Registers each test process under two type names ("...A", "...B"), so that
// a node can be switched from one instance to another.
inline void registerTestProcesses()
{
    auto* factory = mroAbstractProcessFactory::instance();
    for (const char* suffix : {"A", "B"}) {
        factory->registerProcessType(QStringLiteral("testAcquisition") + suffix, create<TestAcquisition>,
                                     QStringLiteral("vyrAbstractProcessAcquisition"));
        factory->registerProcessType(QStringLiteral("testSegmentation") + suffix, create<TestSegmentation>,
                                     QStringLiteral("vyrAbstractProcessSegmentation"));
        factory->registerProcessType(QStringLiteral("testBlobsGeneration") + suffix, create<TestBlobsGeneration>,
                                     QStringLiteral("vyrAbstractProcessBlobsGeneration"));
    }
}

} // namespace composerTest
