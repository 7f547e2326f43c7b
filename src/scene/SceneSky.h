// A scene's sky: the textured dome around the camera in the colours of one
// record of the scene's sky data, the record of its weather and time of
// day. Every frame it drifts the clouds and hands the record's screen
// effects (depth of field, bloom, fog distances, horizon colour) to the
// game; each scene draw draws the shared dome before the models, through
// the shader package's layer programs or, at details 0, through fixed
// texture stages.
//
// A copy carries the saved state only (drift, flags, weather, time of
// day): that is what a saved game's record of the scene holds. Its
// textures, sky data and place in the data's owner list stay with the
// scene's own sky, which keeps its registered and pushed flags when a
// saved state is copied onto it.
#pragma once

#include "core/resource/ResourceOwner.h"
#include "render/frame/ViewValues.h"
#include "scene/sky/SkyChoice.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class BatchTarget;
class DataStream;
class ResourceEntry;
class SkyDome;
class TextureManager;
class TextureRef;

// The game's view values, as the sky writes them.
using SkyEffectValues = ViewValues;
inline constexpr SkyEffectValues SKY_EFFECT_INITIAL_VALUES = VIEW_VALUES_INITIAL;

// What a draw of the sky reaches: the renderer's batch target (state
// cache, shader core, stage textures), its texture manager, the shared
// dome, the width of the video mode, the camera's position (the dome's
// centre) and the fixed clock's time.
struct SkyDrawContext {
    BatchTarget& target;
    TextureManager& textures;
    SkyDome& dome;
    int32_t screenWidth = 1024;
    std::array<float, 3> eye {};
    double now = 0.0;
};

class SceneSky final : public ResourceOwner {
public:
    static constexpr uint32_t FLAG_REGISTERED = 0x2;
    static constexpr uint32_t FLAG_PUSHED = 0x4;
    static constexpr uint32_t FLAG_HIDDEN = 0x8;
    // Two drift floats, flags, weather, time of day.
    static constexpr int32_t RECORD_SIZE = 5 * 4;
    // Layer textures are the renderer's special textures.
    static constexpr uint32_t LAYER_USAGE = 0x200000;

    float cloudOffset[2] = {0.0f, 0.0f};
    uint32_t flags = 0;
    // 0 clear, 1 clouds, 2 rain, 3 fog.
    int32_t weather = 0;
    // 0 morning, 1 day, 2 evening, 3 night.
    int32_t timeOfDay = 1;

    static constexpr int32_t WEATHER_COUNT = 4;
    static constexpr int32_t TIME_OF_DAY_COUNT = 4;
    static constexpr bool validWeather(int32_t value) { return value >= 0 && value < WEATHER_COUNT; }
    static constexpr bool validTimeOfDay(int32_t value) { return value >= 0 && value < TIME_OF_DAY_COUNT; }

    // A saved state only: no sky data, no layers.
    SceneSky();
    // The scene's sky over its sky data entry (not owned): the four layers
    // set up, nothing loaded yet.
    explicit SceneSky(ResourceEntry* data);
    // The same for a sky made without its data; a sky keeps the data it
    // was given first.
    void attach(ResourceEntry* data);
    // A sky still pushed or registered is reported; a registered one also
    // leaves its data's owner list, which would otherwise keep a pointer to it.
    ~SceneSky() override;
    SceneSky(const SceneSky& other);
    SceneSky& operator=(const SceneSky& other);

    const char* resourceOwnerName() const override;
    ResourceEntry* data() const { return data_; }
    bool hidden() const { return (flags & FLAG_HIDDEN) != 0; }
    // A layer; only a sky made over its data has them.
    TextureRef* layer(int32_t index);

    // The membership in the sky data's owner list, with the resource
    // messages of a refusal; the flags stay as they were then.
    [[nodiscard]] bool registerInstance(ResourceEntry& entry);
    [[nodiscard]] bool unregisterInstance(ResourceEntry& entry);
    // Registration ("Can't register sky [%s]") and pushed; the data loads
    // at the first update or draw.
    [[nodiscard]] bool push();
    // Unregistration ("Can't pop sky [%s]"), the layers' textures released.
    [[nodiscard]] bool pop();
    // Hiding pops the sky and releases the dome's device buffers (when a
    // dome is given); showing only clears the hidden flag: the sky is not
    // pushed again, its layers come back at the next draw.
    void setVisible(bool visible, SkyDome* dome);

    // The record of the current weather and time of day, the data loaded
    // when needed; none when it cannot be loaded. Both values are checked
    // again here: the setters take any number.
    const SkyRecord* currentRecord();
    // The clouds drifted by `step` seconds of the world clock and the
    // record's effect values written; false (nothing changed) without a
    // record. Runs while hidden too.
    bool update(double step, SkyEffectValues& values);

    // The dome drawn in the current record's colours; false without a
    // record or when the dome cannot be drawn.
    bool drawShader(const SkyDrawContext& context);
    bool drawFixedPipeline(const SkyDrawContext& context);

    // The 20-byte record; bytes moved or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A restored sky is neither registered nor pushed; hidden stays as
    // saved. The sky changes only when the whole record was read; a weather
    // or time of day outside 0..3 is refused (-1, logged).
    [[nodiscard]] int32_t read(DataStream& stream);

private:
    using Layers = std::array<TextureRef, SKY_LAYER_COUNT>;

    void copySaved(const SceneSky& other);
    // The layer allocated on its first use since the last pop and bound to
    // `stage` (none: the programs' samplers bind it); a layer without a texture file is reported once and drawn
    // black.
    void bindLayer(const SkyDrawContext& context, SkyLayer index, int32_t stage);
    void releaseLayers();
    // The state both paths start from: depth, cull, blend and the sky's fog.
    void commonStates(const SkyDrawContext& context, const SkyRecord& record);
    bool drawFixedPass(const SkyDrawContext& context, const SkyRecord& record, SkyFixedPass pass, bool second);

    ResourceEntry* data_ = nullptr;
    std::unique_ptr<Layers> layers_;
    std::array<bool, SKY_LAYER_COUNT> layerTried_ {};
};

} // namespace kv
