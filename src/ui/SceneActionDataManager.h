// The screen-action data of the game: one resource per scene, named after
// it, read from its compiled file (.as). The game core owns the manager and
// releases it whole at the end; each scene's instance is an owner of its
// resource while the scene is pushed. Compiling a text source is refused in
// the game (the compiled files ship in the packages), without touching the
// destination.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "ui/SceneActionData.h"

#include <memory>
#include <string>

namespace kv {

class SceneActionInstance;

class SceneActionDataManager final
    : public ResourceDataManager<KvSceneActionData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit SceneActionDataManager(ResourceContext& context)
        : ResourceDataManager(context, RESOURCE_SCENE_ACTIONS, DATA_SCENE_ACTIONS)
    {
    }

    // The data of an entry, its header read when it is not yet; none when it
    // cannot be read.
    static KvSceneActionData* loadedData(ResourceEntry& entry);

    // A new instance over `resource` with no screen selected, flags 0, cursor
    // 0 and both values -1. For a resource marked invalid "Can't create
    // screen actions resources [%s]" is logged first; the instance is still
    // made.
    std::unique_ptr<SceneActionInstance> createInstance(ResourceEntry* resource, const std::string& owner);
    // Registers the instance with its resource and sets its pushed flag, or
    // unregisters it and clears the flag; the resource manager's messages.
    [[nodiscard]] static bool push(SceneActionInstance& instance);
    [[nodiscard]] static bool pop(SceneActionInstance& instance);

    // The named resource's screens in the compiled form; bytes written, or
    // -1 after "Can't export to file screen actions resource [%s]".
    [[nodiscard]] int32_t exportResource(DataStream& stream, const char* name) override;
    // Reads the text source and builds the compiled form in memory, then
    // refuses to write it: always false, the destination left as it was.
    [[nodiscard]] bool compile(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& name) override;
};

} // namespace kv
