// vyr-depth-people <parameter folder> <frame folder> [--first N] [--last N]
//
// Runs the depth people detection with the parameter file "paramsNew.txt"
// of the parameter folder over a recorded frame folder (root/view<number>/
// raw/depth.raw and color<stamp>.png, as the monitoring programs and the
// scene generator write them) and prints, for every frame, one line per
// detected object:
//   frame <n> objects <k>
//   object <id> box <x> <y> <w> <h> centroid <X> <Y> <Z> height <mm> head <u> <v>
// The detection's own progress lines go to standard error. The detection
// learns the room on the first ten frames it is given (with --first, from
// that frame on), so start where the room is empty.

#include "CHarbor2VyrInterface.h"
#include "monitoring/FrameFolders.h"
#include "vyrDataImage.h"
#include "vyrDataPhysicalObject.h"
#include "vyrFolderPath.h"
#include "ProgramHelp.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const Usage = "usage: vyr-depth-people <parameter folder> <frame folder> [--first N] [--last N]\n";

int usage()
{
    std::cerr << Usage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv, Usage);
    if (argc < 3)
        return usage();
    const std::string params = vyrFolderWithSeparator(argv[1]);
    const std::string frames = vyrFolderWithSeparator(argv[2]);
    int first = 0, last = -1;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--first") == 0 && i + 1 < argc)
            first = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--last") == 0 && i + 1 < argc)
            last = std::atoi(argv[++i]);
        else
            return usage();
    }

    // The detection writes its progress to standard output: keep the
    // object lines apart by sending it to standard error.
    const int out = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    FILE* objectsOut = fdopen(out, "w");
    if (!objectsOut)
        return 1;

    Harbor2Vyr::CHarbor2VyrInterface bridge;
    std::string error;
    if (!bridge.setParameterFile("paramsNew.txt", params, error)) {
        std::cerr << "vyr-depth-people: " << error << "\n";
        return 1;
    }
    std::vector<std::string> names;
    if (!getFileList(frames, names))
        return 1;
    int count = 0;
    for (const std::string& name : names) {
        int number = -1;
        if (!getFrameNumber(name, number) || number < first || (last >= 0 && number > last))
            continue;
        vyrDataImage depth, colour;
        CSynchronizer stamp;
        if (!getImages(frames, name, depth, colour, stamp))
            continue;
        PhysicalObjs objects;
        bridge.apply(Harbor2Vyr::Frame(colour.getImage(), depth.getImage(), stamp), objects);
        std::fprintf(objectsOut, "frame %d objects %zu\n", number, objects.size());
        for (const vyrDataPhysicalObject& o : objects) {
            const cv::Rect b = o.getBoundingBox2D();
            const cv::Point3f c = o.getCentroidPosition();
            const cv::Point h = o.getSkeleton().head.pos2d;
            std::fprintf(objectsOut, "object %d box %d %d %d %d centroid %.0f %.0f %.0f height %.0f head %d %d\n",
                         o.getId(), b.x, b.y, b.width, b.height, double(c.x), double(c.y), double(c.z),
                         double(o.getInformation3D().getHeight()), h.x, h.y);
        }
        ++count;
    }
    std::fflush(objectsOut);
    if (count == 0) {
        std::cerr << "vyr-depth-people: no frame in " << frames << "\n";
        return 1;
    }
    return 0;
}
