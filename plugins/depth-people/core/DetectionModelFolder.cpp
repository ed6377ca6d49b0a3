/*
 * Turns the models held in one object into a linked set of files in one directory. The write
 * method fixes the directory prefix, saves the trained machine through OpenCV, then passes the
 * remaining bodies to a local helper that opens, fills, closes and checks a stream. The free
 * functions only produce label and value text and know nothing of paths. The files refer to one
 * another by bare name: the parameter file leads to the head-shoulder file, that one to the
 * classifier and skeleton files, and the classifier file to its model and template.
 */
#include "DetectionModelFolder.h"

#include <opencv2/ml.hpp>

#include <fstream>
#include <functional>

const char* const DetectionModelFolder::svmFile = "headShoulderSvm.yml.gz";
const char* const DetectionModelFolder::headModelsFile = "headModels.txt";
const char* const DetectionModelFolder::headShoulderFile = "headShoulderModel.txt";
const char* const DetectionModelFolder::classifierFile = "headClassifier.txt";
const char* const DetectionModelFolder::probabilityFile = "headProbability.dat";
const char* const DetectionModelFolder::templateFile = "headTemplate.txt";
const char* const DetectionModelFolder::skeletonFile = "skeletonModel.txt";
const char* const DetectionModelFolder::cameraFile = "cameraParams.txt";
const char* const DetectionModelFolder::parameterFile = "paramsNew.txt";

// The leading space lets the caller put its label directly in front, giving for example "distance
// mu: 2 std: 1 cutoffThreshold: 3" on one line.
void writeGaussian(std::ostream& out, const GaussianParams& g)
{
    out << " mu: " << g.mu << " std: " << g.std << " cutoffThreshold: " << g.cutoffThreshold << "\n";
}

void writeHeadFeatureModels(std::ostream& out, const HeadFeatureModels& m)
{
    out << "nOuterCoverage";
    writeGaussian(out, m.nOuterCoverage);
    out << "nInnerCoverage";
    writeGaussian(out, m.nInnerCoverage);
    out << "distance";
    writeGaussian(out, m.distance);
    out << "colorDistance";
    writeGaussian(out, m.colorDistance);
}

// The count goes out before the pairs, so an empty list still leaves a line such as "inner: size:
// 0".
void writePositionList(std::ostream& out, const char* label, const std::list<Pos>& list)
{
    out << label << " size: " << list.size() << "\n";
    for (const Pos& p : list)
        out << "col: " << p.x << " line: " << p.y << "\n";
}

void writeSkeletonModel(std::ostream& out, const skeleton::SkeletonModel& m)
{
    out << "shoulderShoulderDist: " << m.shoulderShoulderDist << "\nheadShoulderDist: " << m.headShoulderDist
        << "\nprojectedHeadNeckDist: " << m.projectedHeadNeckDist << "\nsearchingRectLen3d: " << m.searchingRectLen3d
        << "\ndistThreshold: " << m.distThreshold << "\n";
    writePositionList(out, "bodySamplingPosTemplate:", m.bodySamplingPosTemplate);
}

bool DetectionModelFolder::write(const std::string& directory, std::string& error) const
{
    // An empty directory stays empty, so the names resolve against the working directory; "models"
    // becomes "models/".
    const std::string dir = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    auto text = [&](const char* name, const std::function<void(std::ostream&)>& body) {
        // Binary mode stops newline translation, which would damage the raw bytes of the head
        // probability model on Windows.
        std::ofstream out(dir + name, std::ios::binary);
        if (out)
            body(out);
        // Closing flushes the buffer, so the test has to come after it to notice a disk that fills
        // up at the last moment.
        out.close();
        if (!out) {
            error = "Unable to write the model file " + dir + name;
            return false;
        }
        return true;
    };
    // Checked before any file is opened, so a missing or untrained machine leaves the folder
    // untouched.
    if (!svm || !svm->isTrained()) {
        error = "No trained head-shoulder machine to write into " + dir + svmFile;
        return false;
    }
    // OpenCV reports a failed save by throwing; the catch turns that into the false and error text
    // used for the other files.
    try {
        svm->save(dir + svmFile);
    } catch (const cv::Exception& e) {
        error = "Unable to write the model file " + dir + svmFile + ": " + e.what();
        return false;
    }
    const CalibrationParameter& c = camera;
    // The && chain runs left to right and stops at the first failure: earlier files stay on disk,
    // and error names the one that failed. The parameter file is written last.
    return text(headModelsFile,
                [&](std::ostream& o) {
                    o << "GoodModel\n";
                    writeHeadFeatureModels(o, goodModel);
                    o << "NoiseModel\n";
                    writeHeadFeatureModels(o, noiseModel);
                }) &&
           text(headShoulderFile,
                [&](std::ostream& o) {
                    o << "headModelFileName: " << classifierFile << "\nskeletonModelFileName: " << skeletonFile
                      << "\n";
                }) &&
           text(classifierFile,
                [&](std::ostream& o) {
                    o << "largeViewName: " << probabilityFile << "\nlargeViewTemplateName: " << templateFile << "\n";
                }) &&
           text(probabilityFile, [&](std::ostream& o) { o << headProbabilityModel; }) &&
           text(templateFile,
                [&](std::ostream& o) {
                    writePositionList(o, "inner:", headTemplate.inner);
                    writePositionList(o, "outer:", headTemplate.outer);
                    writePositionList(o, "shoulder:", headTemplate.shoulder);
                }) &&
           text(skeletonFile, [&](std::ostream& o) { writeSkeletonModel(o, skeletonModel); }) &&
           text(cameraFile,
                [&](std::ostream& o) {
                    o << "fx: " << c.fx << "\nfy: " << c.fy << "\ncx: " << c.cx << "\ncy: " << c.cy << "\n";
                }) &&
           text(parameterFile, [&](std::ostream& o) {
               o << "svmFile: " << svmFile << "\nheadModels: " << headModelsFile
                 << "\nheadShoulderModel: " << headShoulderFile << "\nareaThreshold: " << areaThreshold
                 << "\ncameraParam: " << cameraFile << "\nbackgroundFile: " << backgroundFile
                 << "\nremoveObjEdge: " << (removeObjEdge ? "true" : "false")
                 << "\nbackgroundSubAlgo: " << backgroundSubAlgo << "\n";
           });
}
