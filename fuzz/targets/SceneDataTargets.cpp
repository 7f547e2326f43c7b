// A scene's data, light sets and sky data: the compiled files (.ms4, .ls,
// .sky) as the engine reads them from the packages (a scene's light records and
// poses through the readers the scene layer installs), and the text sources as
// the engine's compile paths and kvscene parse them. What was read is written
// again, as the writer of the compiled files does.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/resource/kinds/KvSceneDataInstance.h"
#include "core/resource/kinds/KvSkyDataInstance.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/LightSetSource.h"
#include "core/resource/kinds/SkySource.h"
#include "scene/light/SceneLights.h"
#include "scene/pose/ScenePoses.h"
#include "scene/pvs/SceneVisibilityData.h"

#include <string_view>

namespace kv::fuzz {
namespace {

std::string_view textOf(const FuzzInput& input)
{
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

} // namespace

void fuzzLightSetFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    LightSet set("fuzz");
    if (!LightSetLibrary::readCompiled(stream, set, "fuzz.ls"))
        return;
    MemoryStream saved;
    (void)set.write(saved);
}

void fuzzSkyFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvSkyDataInstance> sky;
    if (KvSkyDataInstance::create(stream, sky) < 0 || !sky)
        return;
    MemoryStream saved;
    (void)sky->write(saved);
}

void fuzzLightSetSource(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    const LightSet set = parseLightSetSource(textOf(input), "fuzz");
    MemoryStream saved;
    (void)set.write(saved);
}

void fuzzSkySource(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    KvSkyDataInstance sky = defaultSkyData();
    parseSkySource(textOf(input), "fuzz", sky);
    MemoryStream saved;
    (void)sky.write(saved);
}

void fuzzSceneDataFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    installScenePoseReader();
    installSceneLightReader();
    installSceneVisibilityReader();
    std::unique_ptr<KvSceneDataInstance> scene;
    if (KvSceneDataInstance::loadHeader(scene, "fuzz", stream) < 0 || !scene)
        return;
    MemoryStream saved;
    for (const SceneModelRecord& record : scene->models)
        (void)writeSceneModelRecord(saved, record);
    for (const SceneSpriteRecord& record : scene->sprites)
        (void)writeSceneSpriteRecord(saved, record);
    if (scene->lights)
        (void)scene->lights->write(saved);
    if (scene->poses)
        (void)scene->poses->write(saved);
}

} // namespace kv::fuzz
