// libFuzzer target for the classifier's description file: any bytes are read
// against the schema; a description that reads then types and merges the
// blobs of a small room, as the process does each frame. Document types and
// deeply nested inputs reach the checks that run before the schema parser.

#include "fuzz_common.h"

#include "ClassifierScene.h"
#include "Classify.h"
#include "mroLogger.h"
#include "vyrDataPhysicalObject.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    mroLogger::instance()->setLevel(1000); // nothing logged
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = vyrFuzz::writeInput(data, size, ".xml");
    Classify classify;
    if (!classify.init(path, classifierTest::schemaPath(), size % 2 == 1, 500.0f))
        return 0;
    if (!classify.converter().init(classifierTest::roomCalibration()))
        return 0;
    // A person, a table and two halves of one person, as blob boxes.
    const classifierTest::WorldBox boxes[] = {{-400, 3000, 500, 300, 1750},
                                              {500, 4000, 1400, 800, 750},
                                              {-1500, 3500, 250, 300, 1700},
                                              {-1250, 3500, 250, 300, 1700}};
    QList<QSharedPointer<vyrDataPhysicalObject>> objects;
    for (const auto& box : boxes) {
        QSharedPointer<vyrDataPhysicalObject> object(new vyrDataPhysicalObject);
        object->setBoundingBox2D(classifierTest::imageBox(*classify.converter().getCalibration(), box));
        classify.converter().add3D(object);
        objects.push_back(object);
    }
    classify.setClassification(objects);
    classify.readMapPhysicalObjectClassified();
    return 0;
}
