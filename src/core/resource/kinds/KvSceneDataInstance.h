// A scene's authored data (.ms4): what was placed in the location and does
// not change while the game runs. The scene reads it while it is set up.
//
// File form, little-endian, every field present in this order:
//   uint32 magic 0x9A70DE16
//   short name (uint8 n and n characters) of the scene
//   int32 count, then that many model records: instance name, model data
//       name (short names), the 48-byte placement, the model's properties
//   int32 count, then that many sprite records: instance name, sprite data
//       name, the 48-byte placement
//   int32 count of light records, then that many light records
//   int32 count of poses, then that many binary pose records
//   the areas-and-portals block: int32 area count, the areas, int32 portal
//       count, the portals
// The lights, the poses and the visibility areas belong to the scene layer:
// they are read by the readers it installs (SceneLightBlock, ScenePoseBlock,
// SceneVisibilityBlock) and kept here opaque. Without the visibility reader
// only an empty block (the two counts 0) is accepted, so no area is silently
// lost.
//
// The scene data of the render core is kept where its manager lives, in the
// resource kinds of the engine core.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/resource/ResourceData.h"
#include "core/resource/kinds/ModelProperty.h"
#include "core/resource/kinds/SceneLightBlock.h"
#include "core/resource/kinds/ScenePoseBlock.h"
#include "core/resource/kinds/SceneVisibilityBlock.h"
#include "core/resource/kinds/ShortName.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class DataStream;
class FieldReader;

struct SceneModelRecord {
    ModelProperty properties;
    ShortName name {};
    ShortName modelName {};
    PoseMatrix pose;

    bool operator==(const SceneModelRecord&) const = default;
};

struct SceneSpriteRecord {
    static constexpr int32_t SIZE = 304;

    ShortName name {};
    ShortName spriteName {};
    PoseMatrix pose;

    bool operator==(const SceneSpriteRecord&) const = default;
};

static_assert(sizeof(PoseMatrix) == 48);
static_assert(sizeof(SceneSpriteRecord) == SceneSpriteRecord::SIZE);
static_assert(offsetof(SceneSpriteRecord, spriteName) == 128 && offsetof(SceneSpriteRecord, pose) == 256);

// The record forms; bytes moved or the first negative result. A model
// record's properties are cleared before they are read.
[[nodiscard]] int32_t readSceneModelRecord(DataStream& stream, SceneModelRecord& record);
[[nodiscard]] int32_t writeSceneModelRecord(DataStream& stream, const SceneModelRecord& record);
[[nodiscard]] int32_t readSceneSpriteRecord(DataStream& stream, SceneSpriteRecord& record);
[[nodiscard]] int32_t writeSceneSpriteRecord(DataStream& stream, const SceneSpriteRecord& record);

class KvSceneDataInstance final : public ResourceData {
public:
    static constexpr uint32_t MAGIC = 0x9A70DE16;
    // The least bytes a record takes in the stream: two empty names, the
    // placement and, for a model, properties without names or rules.
    static constexpr int32_t MIN_SPRITE_RECORD_BYTES = 1 + 1 + 48;
    static constexpr int32_t MIN_MODEL_RECORD_BYTES = MIN_SPRITE_RECORD_BYTES + 4 + 4 + 4 + 4;
    // A pose record's magic, kind, empty name and placement.
    static constexpr int32_t MIN_POSE_RECORD_BYTES = 4 + 4 + 1 + 48;
    // A light record's magic, kind, colour, flags, reserved bytes, five
    // empty names, bone offset, material, mode and the smaller body (a point
    // light's: no texture, its placement and radius).
    static constexpr int32_t MIN_LIGHT_RECORD_BYTES = 4 + 4 + 12 + 4 + 60 + 1 + 1 + 48 + 4 + 4 + 4 + 1 + 48 + 4;

    KvSceneDataInstance() = default;
    KvSceneDataInstance(const KvSceneDataInstance&) = delete;
    KvSceneDataInstance& operator=(const KvSceneDataInstance&) = delete;
    KvSceneDataInstance(KvSceneDataInstance&&) = default;
    KvSceneDataInstance& operator=(KvSceneDataInstance&&) = default;
    ~KvSceneDataInstance() override { release(); }

    // The header reader of the scene kind.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvSceneDataInstance>& out);
    // Makes a new instance in out and reads it; bytes read, or the first
    // negative result with out null (the instance is destroyed).
    [[nodiscard]] static int32_t loadHeader(std::unique_ptr<KvSceneDataInstance>& out, const char* resourceName,
                                            DataStream& stream);

    // Reads the file form; the bytes read or the first negative result
    // (another magic: -1; a name over 127 characters, a count below 0 or more
    // than the bytes left can hold, or visibility areas, light records or
    // poses without their installed reader: -1, logged, before anything is
    // allocated for them; a light or pose record its reader refuses: its
    // result, logged).
    [[nodiscard]] int32_t read(DataStream& stream);
    // Frees the records.
    void release();
    void releaseHeader(const char* resourceName) override
    {
        (void)resourceName;
        release();
    }

    ShortName name {};
    std::vector<SceneModelRecord> models;
    std::vector<SceneSpriteRecord> sprites;
    // Null when the file holds no light records.
    std::unique_ptr<SceneLightBlock> lights;
    // Null when the file holds no poses.
    std::unique_ptr<ScenePoseBlock> poses;
    // Null when read without the scene layer's reader (the block was empty).
    std::unique_ptr<SceneVisibilityBlock> visibility;

private:
    FieldReader& readLights(FieldReader& in);
    FieldReader& readPoses(FieldReader& in);
};

} // namespace kv
