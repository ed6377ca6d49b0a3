// libFuzzer target for the people detection's model readers: the parameter
// file ("paramsNew.txt") and every model it names, and the stored
// background. The first byte of an input chooses the file, the rest is its
// content. The file is written into a copy of the committed model folder, in
// place of the committed one, so that a parameter file that reads goes on to
// load real models; the committed file is put back afterwards.
// Deeply nested inputs reach the nesting check that runs before the storage
// reader. VYR_FUZZ_SKIP may name files (separated by commas)
// whose reader is passed over, to fuzz the others while a known fault of one
// is being mended. Inputs holding NUL bytes are then passed over as well: a
// NUL cuts a file name read from a text model short, down to the model
// folder itself, which reaches the other readers through a path of its own.

#include "fuzz_common.h"

#include "CHarbor2VyrInterface.h"
#include "DepthImageFile.h"
#include "HeadClassifier.h"
#include "HeadFeatureModels.h"
#include "HeadFeaturePos.h"
#include "HeadProbabilityModel.h"
#include "HeadShoulderDescriptor.h"
#include "SkeletonModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string g_folder; // the copy of the model folder, with a trailing "/"
std::map<std::string, std::string> g_committed; // file name -> committed content
std::string g_skipped; // ",name,name," of the files passed over

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Reader
{
    const char* file; // written into the folder
    void (*read)(const std::string& folder, const std::string& path);
};

const Reader g_readers[] = {
    {"paramsNew.txt",
     [](const std::string& folder, const std::string&) {
         Harbor2Vyr::CHarbor2VyrInterface bridge;
         std::string error;
         bridge.setParameterFile("paramsNew.txt", folder, error);
     }},
    {"headModels.txt",
     [](const std::string&, const std::string& path) {
         CDetectDepthObjs detector;
         std::string error;
         detector.loadHeadModels(path, error);
     }},
    {"headShoulderModel.txt",
     [](const std::string& folder, const std::string&) {
         CDetectDepthObjs detector;
         std::string error;
         detector.loadHeadShoulderModel(folder, "headShoulderModel.txt", error);
     }},
    {"cameraParams.txt",
     [](const std::string&, const std::string& path) {
         CDetectDepthObjs detector;
         std::string error;
         detector.loadCameraParams(path, error);
     }},
    {"headClassifier.txt",
     [](const std::string& folder, const std::string&) {
         HeadClassifier classifier;
         std::string error;
         classifier.load("headClassifier.txt", folder.c_str(), error);
     }},
    {"headTemplate.txt",
     [](const std::string&, const std::string& path) {
         HeadFeaturePos positions;
         std::string error;
         if (HeadFeatures::loadHeadFeaturePos(path, positions, error)) {
             HeadClassifier classifier;
             classifier.setLargeViewTemplate(positions);
         }
     }},
    {"skeletonModel.txt",
     [](const std::string&, const std::string& path) {
         skeleton::SkeletonModel model;
         std::string error;
         skeleton::loadSkeletonModel(path, model, error);
     }},
    {"headProbability.dat",
     [](const std::string&, const std::string& path) {
         HeadFeatures::ProbabilityModel model;
         std::string error;
         HeadFeatures::loadPFunc(path, model, error);
     }},
    {"fuzzedSvm.yml",
     [](const std::string&, const std::string& path) {
         std::string error;
         HeadShoulder::loadHeadShoulderSvm(path, error);
     }},
    {"background.txt",
     [](const std::string&, const std::string& path) {
         TOMatrix<int> image;
         std::uint64_t time = 0;
         std::string error;
         loadDepthImg(path, image, time, error);
     }},
};
constexpr size_t g_readerCount = sizeof g_readers / sizeof g_readers[0];

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    const char* models = std::getenv("VYR_DETECTION_MODELS");
    const fs::path source = models ? models : VYR_DETECTION_MODELS;
    if (const char* skipped = std::getenv("VYR_FUZZ_SKIP"))
        g_skipped = std::string(",") + skipped + ",";
    g_folder = vyrFuzz::temporaryFolder("models") + "/";
    for (const auto& entry : fs::directory_iterator(source)) {
        fs::copy_file(entry.path(), g_folder + entry.path().filename().string());
        g_committed[entry.path().filename().string()] = readFile(entry.path());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Reader& reader = g_readers[data[0] % g_readerCount];
    if (!g_skipped.empty() && (g_skipped.find(std::string(",") + reader.file + ",") != std::string::npos ||
                               std::find(data + 1, data + size, 0) != data + size))
        return 0;
    const std::string path = g_folder + reader.file;
    vyrFuzz::writeFile(path, data + 1, size - 1);
    reader.read(g_folder, path);
    // The committed file back in place, for the next input.
    const auto committed = g_committed.find(reader.file);
    if (committed != g_committed.end())
        vyrFuzz::writeFile(path, reinterpret_cast<const uint8_t*>(committed->second.data()), committed->second.size());
    return 0;
}
