/*
 * Runs the tracking driver over a rendered scene whose people are known, and records which person
 * each node and each of its fathers belongs to. Every frame is rendered, its visible people become
 * detections with random errors, and the driver links them to earlier frames. The resulting nodes
 * are stored by id, which dump later uses to print each link with the person at both ends.
 */
#include "SceneLinkingHarness.h"

#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "f2f/ParametrableF2Ftracking.h"
#include "f2f/RGBImageInterface.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <random>

namespace f2fTest {

// Returns false only if the scene description cannot be read, before anything is recorded. Results
// are appended without clearing, so each run needs a new object.
bool SceneLinkingRun::run(const Options& o, const Parameters& parameters, QString* error)
{
    SceneDescription scene;
    if (!SceneDescription::fromFile(o.scene, scene, error))
        return false;
    SceneGenerator generator(scene);
    std::mt19937 random(o.seed);
    // Both ends are included, so the noise options must not be negative: the lower limit would
    // then exceed the upper one.
    std::uniform_int_distribution<int> boxJitter(-o.boxNoise, o.boxNoise);
    std::uniform_real_distribution<float> positionJitter(-o.positionNoise, o.positionNoise);

    // One driver serves all frames, as links to earlier frames depend on what it has kept.
    vyr::ParametrableF2Ftracking driver;
    driver.init();
    driver.setParameters(parameters);

    for (int f = 0; f < o.frames; ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        // The scene's time starts at firstFrame, while emptyFrames, missed and the recorded frame
        // numbers count from 0.
        generator.renderFrame(o.firstFrame + f, o.camera, image, truth);

        std::list<std::shared_ptr<vyrDataPhysicalObject>> objects;
        std::vector<int> personOfObject;
        peopleOfFrame.emplace_back();
        if (!o.emptyFrames.count(f))
            for (const PersonTruth& t : truth) {
                // Skipped people draw no random numbers, so leaving one out also changes the noise
                // of those after them.
                if (t.visiblePixels < o.minVisiblePixels || o.missed.count({f, t.id}))
                    continue;
                auto object = std::make_shared<vyrDataPhysicalObject>();
                const int left = t.boxX + boxJitter(random);
                const int top = t.boxY + boxJitter(random);
                const int right = t.boxX + t.boxW + boxJitter(random);
                const int bottom = t.boxY + t.boxH + boxJitter(random);
                // Opposite edges move independently, so the size varies too. With x 10, width 50
                // and errors of +2 and -2, the box runs from 12 to 58 and is 46 wide.
                object->setBoundingBox2D(cv::Rect(left, top, right - left, bottom - top));
                Information3D info;
                info.setHeight(float(t.height3D));
                info.setWidth(float(t.width3D));
                info.setDepth(float(t.depth3D));
                const cv::Point3f centroid(float(t.centroidCamera.x) + positionJitter(random),
                                           float(t.centroidCamera.y) + positionJitter(random),
                                           float(t.centroidCamera.z) + positionJitter(random));
                info.setCentroidPosition(centroid);
                info.setPosition(centroid);
                object->setInformation3D(info);
                object->setType("PERSON");
                objects.push_back(object);
                // Must grow in step with objects, because the search below uses one position for
                // both lists.
                personOfObject.push_back(t.id);
            }

        std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> frameNodes;
        driver.apply(std::make_shared<vyr::RGBImageInterface>(image.colour), objects, frameNodes);

        nodesOfFrame.emplace_back();
        for (const auto& node : frameNodes) {
            // The filter keeps objects in order: find the node's person by its object.
            int person = 0;
            std::size_t i = 0;
            // Compares pointers, not contents, so two people with equal boxes are still told
            // apart. Without a match the person stays 0.
            for (auto it = objects.begin(); it != objects.end(); ++it, ++i)
                if (*it == node->physicalObject)
                    person = personOfObject[i];
            NodeInfo info{f, person, node->physicalObject->getBoundingBox2D(), {}};
            for (const auto& link : node->getFatherLinks())
                info.fathers.emplace_back(link->getFather()->id, link->getReliability());
            nodes[node->id] = info;
            nodesOfFrame.back().push_back(node->id);
            peopleOfFrame.back().insert(person);
        }
    }
    return true;
}

void SceneLinkingRun::dump(std::ostream& out) const
{
    for (std::size_t f = 0; f < nodesOfFrame.size(); ++f) {
        out << "frame " << f << "\n";
        for (int id : nodesOfFrame[f]) {
            const NodeInfo& n = nodes.at(id);
            const cv::Rect& b = n.box;
            out << "  node " << id << " person " << n.person << " box " << b.x << ' ' << b.y << ' ' << b.width << ' '
                << b.height << "\n";
            for (const auto& father : n.fathers) {
                // at() throws for an unknown id, so every father must itself have been recorded as
                // a node.
                const NodeInfo& fatherInfo = nodes.at(father.first);
                out << "    father " << father.first << " frame " << fatherInfo.frame << " person " << fatherInfo.person
                    << " reliability " << father.second << "\n";
            }
        }
    }
}

} // namespace f2fTest
