// The visibility areas and portals stored with a scene's data (.ms4). They
// belong to the scenes, above the engine core, so the core's scene data
// reader keeps them as this opaque block and hands the stream to the reader
// the scene layer installs. Without one, a file that holds areas or portals
// is refused rather than read without them.
#pragma once

#include <cstdint>
#include <memory>

namespace kv {

class DataStream;

class SceneVisibilityBlock {
public:
    virtual ~SceneVisibilityBlock() = default;

    // The whole block, counts included; bytes written or negative.
    [[nodiscard]] virtual int32_t write(DataStream& stream) const = 0;
};

// Reads the whole block (its counts included) into a new one; bytes read, or
// a negative result with `out` null.
using SceneVisibilityBlockReader = int32_t (*)(DataStream& stream, std::unique_ptr<SceneVisibilityBlock>& out);

void setSceneVisibilityBlockReader(SceneVisibilityBlockReader reader);
[[nodiscard]] SceneVisibilityBlockReader sceneVisibilityBlockReader();

} // namespace kv
