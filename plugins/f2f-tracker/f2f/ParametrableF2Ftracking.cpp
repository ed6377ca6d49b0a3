#include "f2f/ParametrableF2Ftracking.h"

#include "f2f/CFlexibleF2FTracking.h"
#include "f2f/CLearning.h"
#include "f2f/Constant.h"
#include "f2f/DetectionFilter.h"
#include "f2f/RGBImageInterface.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"
#include "PassSharer.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

namespace vyr {

namespace {

// The node identifier counter of the process.
std::atomic<int> nextNodeId{1};

// The colour work's two passes of a frame follow one another at once: the
// kept thread looks for the second one briefly, then sleeps until the next
// frame rather than keep a processor the detection may want.
constexpr std::chrono::microseconds colourSharerSpin{300};

// The chain keeps two threads busy (the detection of the next frame beside
// the tracking of this one): the colour work is shared only where a third
// processor may take it, or the detection would wait for it.
constexpr int sharingProcessors = 3;

// The processors the process may run on.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
    return int(std::thread::hardware_concurrency());
}

} // namespace

ParametrableF2Ftracking::ParametrableF2Ftracking()
    : m_colourSharer(usableProcessors() >= sharingProcessors ? std::make_unique<PassSharer>(colourSharerSpin) : nullptr)
{
}

ParametrableF2Ftracking::~ParametrableF2Ftracking() = default;

double ParametrableF2Ftracking::frameIdAdaBoost = 0.0;
f2f::CLearning ParametrableF2Ftracking::learningAdaboost;
unsigned int ParametrableF2Ftracking::learningPeriod = 0;

void ParametrableF2Ftracking::init()
{
    std::cout << " F2F: start init " << std::endl;
    m_frameID = 0;
    f2f::Constant::init();
    m_history.resetImageHistory();
    std::cout << " F2F: init successully " << std::endl;
}

void ParametrableF2Ftracking::setParameters(const Parameters& parameters)
{
    m_parameters = parameters;
    m_history.setParameters(m_parameters);
}

std::list<ParametrableF2Ftracking::Node> ParametrableF2Ftracking::createLPOList(const std::list<Object>& objects)
{
    std::list<Node> nodes;
    for (const Object& object : objects) {
        Node node(new vyrDataLinkedPhysicalObject);
        node->id = nextNodeId++;
        node->physicalObject = object;
        nodes.push_back(node);
    }
    return nodes;
}

void ParametrableF2Ftracking::apply(std::shared_ptr<RGBImageInterface> image, const std::list<Object>& objects,
                                    std::list<Node>& nodes)
{
    std::puts("===========Begin F2F==============");
    std::printf(" Frame ID = %d \n", m_frameID);
    std::fflush(stdout);
    std::cout << " f2f thrld: " << m_parameters.f2fThrld << std::endl;

    std::list<Object> candidates(objects.begin(), objects.end());
    const std::list<Object> kept = f2f::DetectionFilter::removeNoisyObj(candidates, image, false, m_parameters);
    CFlexibleF2FTracking linking(m_parameters, m_colourSharer.get());
    nodes = createLPOList(kept);
    linking.apply(image, nodes, m_history);
    m_history.continuedIds().m_vtLPOFatherIds.emplace_back();

    ++m_frameID;
    std::puts("============End F2F=============");
    std::fflush(stdout);
}

void ParametrableF2Ftracking::release()
{
    std::printf(" Release F2F \n ");
    std::fflush(stdout);
    m_frameID = 0;
    frameIdAdaBoost = 0.0;
    m_history.release();
}

ParametrableF2Ftracking::LearningStep ParametrableF2Ftracking::doAdaboostLearning()
{
    if (learningPeriod == 0) {
        std::printf(" ERROR: the learning period is 0 frames: no learning \n");
        std::fflush(stdout);
        return LearningStep::Refused;
    }
    frameIdAdaBoost += 1.0;
    std::printf(" frameIdAdaBoost = %f \n ", frameIdAdaBoost);
    std::fflush(stdout);
    if (std::fmod(frameIdAdaBoost, static_cast<double>(learningPeriod)) != 0.0)
        return LearningStep::Counted;
    std::printf(" apply learning \n ");
    std::fflush(stdout);
    learningAdaboost.apply();
    if (learningAdaboost.isLastLearningFrame(frameIdAdaBoost)) {
        std::printf("\n FINISH TRAINING PHASE ");
        std::fflush(stdout);
        return LearningStep::Finished;
    }
    learningAdaboost.reset();
    return LearningStep::Learned;
}

} // namespace vyr
