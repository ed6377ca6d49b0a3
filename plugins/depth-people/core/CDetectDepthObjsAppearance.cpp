#include "CDetectDepthObjs.h"

#include "HeadShoulderDetection.h"

#include <opencv2/ml.hpp>

// The per-object appearance analysis (head, shoulders, skeleton, person
// decision) that the correspondence runs on every object of a frame, with
// the loaded models. Without them (no parameter file read) objects keep the
// appearance the earlier stages gave them.
Correspondence::AppearanceUpdate CDetectDepthObjs::appearanceUpdate(const TOMatrix<int>& depth,
                                                                    const CIntImg& colour) const
{
    if (!svm || !headClassifier)
        return [](bool, DepthObj&) {};
    return [this, &depth, &colour](bool strategy, DepthObj& obj) {
        headShoulderDetection::updateObjAppearanceProperty(calibParams, *svm, goodModel, noiseModel, headClassifier, skeletonModel, depth,
                                                           labelImg, colour, strategy, obj, floorPlane);
    };
}
