// The visible rain of one scene: while shown, every frame it draws falling
// drops and their ripples over the scene's rain map in the cells around the
// camera, fewer the further a cell lies from the camera's cell.
//
// The rain is an owner of its rain-map entry (title "rain data", kind
// "rain"). Its first shown frame at details above 0 pushes it: it registers
// with the entry, takes its two textures, and the entry reads its ".raindata"
// and makes the drops' index buffer. A failed push hides it; a frame at
// details 0, or hidden, pops it: the textures go, the entry's device data and
// map are released, so that showing it again reads the map again. Each cell
// keeps its shuffled drop mesh in a slot of the map while it stays in the
// field; the passes draw a leading part of it.
#pragma once

#include "core/math/Vector3.h"
#include "core/resource/ResourceOwner.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/resource/material/MaterialWaves.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/kinds/RainCells.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kv {

class BatchTarget;
class Intersection;
class KvRainMapData;
class ResourceEntry;
class ShaderProgram;
class TextureManager;

// What one frame of the rain needs of the renderer and the scene.
struct RainFrame {
    BatchTarget& target;
    TextureManager& textures;
    const RainSettings& settings;
    // The video settings' details value, and the device's low-detail answer.
    int32_t details = 1;
    bool lowDetail = false;
    // A pass of its own (mirror, shadow map, screenshot, map): no rain.
    bool specialPass = false;
    // The scene's current camera: its position and view frustum.
    bool hasCamera = false;
    Vector3 camera;
    const Intersection* frustum = nullptr;
    // Whose waves the rain's materials read.
    std::string_view sceneName;
};

class SceneRain final : public ResourceOwner {
public:
    static constexpr uint32_t FLAG_PUSHED = 0x2;
    static constexpr uint32_t FLAG_PUSH_SUCCEEDED = 0x4;
    static constexpr uint32_t FLAG_SHOWN = 0x8;
    static constexpr uint32_t FLAG_PUSH_FAILED = 0x10;
    static constexpr uint32_t FLAG_WAVES_FAILED = 0x20;
    static constexpr uint32_t FLAG_WAVES_TO_READ = 0x40;
    // The rain's place among the scene's draws, in draw list 0.
    static constexpr int32_t DRAW_ORDER = 10000;
    // The default shader package's rain programs.
    static constexpr int32_t PIXEL_PROGRAM = 3;
    static constexpr int32_t DROP_PROGRAM = 4;
    static constexpr int32_t RIPPLE_PROGRAM = 5;
    static constexpr const char* DROP_WAVES = "$rain_drop";
    static constexpr const char* RIPPLE_WAVES = "$rain_ripple";

    // A rain of the rain-map entry, not shown; null without an entry.
    static std::unique_ptr<SceneRain> create(ResourceEntry* entry);
    explicit SceneRain(ResourceEntry& entry);
    // Popped when still pushed; lets go of its textures.
    ~SceneRain() override;
    SceneRain(const SceneRain&) = delete;
    SceneRain& operator=(const SceneRain&) = delete;

    const char* resourceOwnerName() const override;

    // The flag word; bit 0x2 is the owner's pushed bit.
    uint32_t flags() const;
    bool shown() const { return (flags_ & FLAG_SHOWN) != 0; }
    void setShown(bool shown);
    bool pushed() const { return pushedIntoResource(); }
    ResourceEntry& entry() const { return *entry_; }
    // The entry's map: its header loaded when needed (not for an entry that
    // is loading or broken); null when it cannot be had.
    KvRainMapData* data() const;

    // Register, textures, the entry's map and device data; false (logged)
    // when one failed, and the rain stays registered all the same.
    [[nodiscard]] bool push(const RainFrame& frame);
    // Gives back what push took ("Rain [%s] released"); false (logged) when
    // it was not pushed.
    bool pop();
    // -1 at low detail (nothing drawn), else DRAW_ORDER with list 0.
    int32_t drawOrder(const RainFrame& frame, int32_t& list) const;
    // The frame's entry point: pushes, reads the waves once, draws; pops at
    // details 0 or hidden. True when it drew.
    bool render(const RainFrame& frame);
    // The wave constants of both passes from the script variables of the
    // materials "$rain_drop" and "$rain_ripple" for the scene; a failure is
    // not retried.
    void readWaves(std::string_view sceneName);
    // The waves are read again at the next drawn frame (a relight).
    void requestWaves() { flags_ |= FLAG_WAVES_TO_READ; }
    // The field around the camera, its slots, then the drop and ripple passes.
    // The first frame after a push that draws both says how many cells each
    // pass drew ("Rain [%s] drew drops in %i cells and ripples in %i").
    void draw(const RainFrame& frame);
    // The same over a map given (the entry's, for draw).
    void drawMap(const RainFrame& frame, KvRainMapData& map);

    const MaterialWaves& dropWaves() const { return dropWaves_; }
    const MaterialWaves& rippleWaves() const { return rippleWaves_; }
    TextureRef& dropTexture() { return dropTexture_; }
    TextureRef& rippleTexture() { return rippleTexture_; }

private:
    // The cells each pass drew into, for the first frame's report.
    int32_t drawPass(const RainFrame& frame, KvRainMapData& data, bool drops);
    int32_t drawCells(const RainFrame& frame, KvRainMapData& data, ShaderProgram* program, bool drops);
    bool drawCell(const RainFrame& frame, KvRainMapData& data, RainCellSlot& slot, float factor);

    ResourceEntry* entry_;
    uint32_t flags_ = 0;
    TextureRef dropTexture_;
    TextureRef rippleTexture_;
    MaterialWaves dropWaves_;
    MaterialWaves rippleWaves_;
    // The first frame since the push that drew drops and ripples has said so.
    bool drawReported_ = false;
};

} // namespace kv
