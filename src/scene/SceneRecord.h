// The scene's saved record: its flags, light sets and areas, placement,
// cameras, the records of its members and the links of its objects, in the
// order saved games hold them. The scene fills one to write itself and reads
// one back; the objects behind the links are saved on their own.
//
// Stored data is outside input: a name longer than 127 characters, and a
// count that is negative or more than the rest of the stream can hold
// (cameras, areas, link lists, blend sets), ends the read with a logged
// error and -1 before anything is read into a buffer or allocated.
#pragma once

#include "character/SceneBlendSet.h"
#include "character/TeleportPoints.h"
#include "core/math/PoseMatrix.h"
#include "core/volume/IntersectionOBBox.h"
#include "scene/CameraCoreRecord.h"
#include "scene/LinkFields.h"
#include "ui/SceneActionInstanceRecord.h"
#include "scene/SceneSky.h"
#include "scene/pvs/ScenePVS.h"
#include "scene/trigger/TriggerLinks.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class SceneRecordHost;

// One named area of a scene with its own light sets, by time of day.
struct SceneLightAreaRecord {
    // Four names, the area's name, the 112-byte box.
    static constexpr int32_t MIN_RECORD_SIZE = 5 * 2 + IntersectionOBBox::RECORD_SIZE;

    std::array<std::string, 4> lightSets;
    std::string name;
    IntersectionOBBox box;
};

struct SceneRecord {
    // Flag bits of the scene that belong to saving.
    static constexpr uint32_t FLAG_PUSHED = 1u << 23;
    static constexpr uint32_t FLAG_RELOAD_PATH_GRID = 1u << 24;
    static constexpr uint32_t FLAG_RAIN_SHOWN = 1u << 25;
    static constexpr uint32_t FLAG_HAS_BLEND_SETS = 1u << 26;
    static constexpr uint32_t FLAG_FORCE_DUE = 1u << 30;

    static constexpr int32_t SOUND_CHANNELS = 5;
    // Dynamic waypoints are saved as a count alone; a count beyond this is
    // taken as a broken record rather than made into that many waypoints.
    static constexpr int32_t MAX_DYNAMIC_WAYPOINTS = 65536;

    uint32_t flags = 0;
    // Default light sets by time of day: morning, day, evening, night.
    std::array<std::string, 4> lightSets;
    std::vector<SceneLightAreaRecord> lightAreas;
    GameObjectLink physicsScene;
    int32_t reservedWord = 0;
    PoseMatrix pose;
    // Index into cameras; -1 for none.
    int32_t currentCamera = -1;
    GameObjectLink mainCharacter;
    std::vector<CameraCoreRecord> cameras;
    // (The shadows and the timers are written and read through the host.)
    TriggerLinks triggers;
    ScenePVS visibility;
    TeleportPoints teleportPoints;
    SceneSky sky;
    // Dynamic waypoints keep neither name nor placement in the record.
    int32_t dynamicWaypoints = 0;
    SceneActionInstanceRecord actions;
    std::string ambientAreaName;
    LinkList grids;
    LinkList models;
    LinkList sprites;
    LinkList lights;
    LinkList particles;
    std::array<LinkList, SOUND_CHANNELS> sounds;
    GameObjectLink mainDialog;
    LinkList dialogs;
    // Written, with their count, only when there are any (flag bit 26).
    std::vector<SceneBlendSet> blendSets;

    // Brings the rain and blend-set bits up to date, then writes every
    // field; bytes written, or the first negative result at once.
    [[nodiscard]] int32_t write(DataStream& stream, const SceneRecordHost& host);
    // Reads every field in order; bytes read, or the first negative result
    // at once (what was read stays). The light sets are linked again as soon
    // as the areas are read: failing that logs "Fail to restore lightset
    // links for light areas" and gives -1. Afterwards the scene counts as not
    // pushed, its path grid is fetched again and every periodic task is due;
    // a record saved with its rain shown shows the rain again.
    [[nodiscard]] int32_t read(DataStream& stream, SceneRecordHost& host);
};

} // namespace kv
