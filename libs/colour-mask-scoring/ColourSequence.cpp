/*
 * Parses a scene from JSON and renders one camera's frames in order, keeping each picture with its
 * two truth masks in memory.
 */
#include "ColourSequence.h"

#include "SceneDescription.h"
#include "SceneGenerator.h"

bool renderColourSequence(const QByteArray& json, int camera, int first, int last, std::vector<ColourFrame>& out,
                          QString* error)
{
    SceneDescription scene;
    if (!SceneDescription::fromJson(json, scene, error))
        return false;
    if (camera < 0 || camera >= int(scene.cameras.size())) {
        if (error)
            *error = QStringLiteral("the scene has no camera %1").arg(camera);
        return false;
    }
    const int frames = scene.frameCount();
    // A negative or too large `last` becomes the final frame: of 100 frames, -1 and 250 both give
    // 99.
    if (last < 0 || last >= frames)
        last = frames - 1;
    SceneGenerator generator(scene);
    // Cleared only once the scene and camera are accepted, so a refusal leaves the caller's frames
    // alone.
    out.clear();
    for (int f = std::max(first, 0); f <= last; ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(f, camera, image, truth);
        out.push_back({image.colour, image.owner, image.castShadow});
    }
    return true;
}
