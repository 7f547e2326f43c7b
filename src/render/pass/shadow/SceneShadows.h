// The projected shadows of one scene's models. Models register as casters or
// receivers by link. Each caster keeps one item per light that reaches it;
// every step the items follow the lights and fade, and the atlas slots of
// the first shadow target go to the nearest casters first. Each frame the
// casters' silhouettes are drawn into their slots (blurred for soft
// shadows), and every receiving model is drawn once more per item, darkened
// through the item's projection.
//
// Casters and each caster's items are kept sorted by the low 24 bits (the
// repository index) of their links and found by binary search.
//
// Saved record, little-endian: int32 caster count, the casters (uint32 link,
// int32 item count, the 64-byte items: direction and eye as three float32
// each, uint32 flags, caster link, light link, float32 weight, fade start
// and target, float64 fade elapsed and fade time), int32 receiver count and
// the receivers' uint32 links. Projections, depth ranges and slots are not
// saved: a loaded item gets a slot at the first update and plays its saved
// fade again within a tenth of a second.
#pragma once

#include "render/pass/shadow/ShadowAtlas.h"
#include "render/pass/shadow/ShadowItem.h"
#include "render/pass/shadow/ShadowSettings.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <cstdint>
#include <vector>

namespace kv {

class CurrentTime;
class DataStream;
class PassContext;
struct FrameView;

class SceneShadows {
public:
    // What a loaded item's fade takes to play again.
    static constexpr double LOADED_FADE_SECONDS = 0.1;
    // Priority steps of casters smaller than the size bounds.
    static constexpr float SMALL_PENALTY = 1000.0f;
    static constexpr float TINY_PENALTY = 10000.0f;

    struct Caster {
        GameObjectLink link = 0;
        std::vector<ShadowItem> items;
    };

    SceneShadows(ShadowWorld& world, const ShadowSettings& settings) : world_(world), settings_(settings) {}
    SceneShadows(const SceneShadows&) = delete;
    SceneShadows& operator=(const SceneShadows&) = delete;

    // A second registration logs "Shadow: Can't add shadow caster object
    // [%s] to scene [%s]: Already registered" and changes nothing; true.
    bool addCaster(GameObjectLink link);
    // False when the caster is not registered.
    bool removeCaster(GameObjectLink link);
    // The receiver form of the message for a second registration.
    bool addReceiver(GameObjectLink link);
    // "Can't delete shadow receive [%08X]" for a link not registered.
    bool removeReceiver(GameObjectLink link);

    // One simulation step: nothing while the first shadow target has no
    // texture; otherwise every caster's items follow its lights and fade by
    // the step's game time, and the slots go to the casters in view,
    // nearest first.
    void update(const CurrentTime& time);
    // The casters' silhouettes into the first shadow target and, for soft
    // shadows, the blur into the second and back. Nothing at details 0,
    // without the target's texture, or while no caster shows a shadow and
    // none did at the last render. A pass that fails lets go of the first
    // target's reference; a failed blur ("Can't render blur X in Soft
    // shadow", or Y) of the second's. Always true: a frame without shadows
    // still draws.
    bool renderShadowMap(PassContext& render, const FrameView& view);
    // Every item with a slot drawn on `model` in the view, while the first
    // shadow target has a texture.
    void drawReceiver(PassContext& render, const FrameView& view, ShadowModel& model);
    // Every item of every caster into the first shadow target, within a
    // pass already begun.
    void drawCasters(const FrameView& view);

    // Bytes moved or the first negative stream result. Reading clears
    // first; a negative count, or one whose records would run past the end
    // of the stream, is refused (negative) before anything is allocated.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    // Frees the slots, the items, the casters and the receivers.
    void clear();
    // The scene was popped: the atlas is made again at the next render.
    void freeAtlas() { atlas_.clear(); }
    // The atlas's slots for a first shadow target of that size, made again
    // when the size changed or the atlas was freed.
    void prepareAtlas(int32_t width, int32_t height);

    const ShadowAtlas& atlas() const { return atlas_; }
    const std::vector<Caster>& casters() const { return casters_; }
    const std::vector<GameObjectLink>& receivers() const { return receivers_; }
    bool hadShadows() const { return hadShadows_; }
    const Caster* findCaster(GameObjectLink link) const;
    const ShadowSettings& settings() const { return settings_; }

private:
    void updateCasterItems(Caster& caster, double dt);
    // Whether the caster's model is lit by its lights this step.
    bool casterLit(const ShadowModel* model) const;
    // Casters with a shown item whose model is in view and active, in slot
    // order; none without a camera.
    std::vector<size_t> slotOrder();
    bool anyShown();
    void drawCaster(const FrameView& view, ShadowItem& item);
    // The blur offset in texels of the soft shadows.
    float blurOffset();
    void blur(PassContext& render);
    const char* nameOf(GameObjectLink link);

    ShadowWorld& world_;
    const ShadowSettings& settings_;
    ShadowAtlas atlas_;
    std::vector<Caster> casters_;
    std::vector<GameObjectLink> receivers_;
    bool hadShadows_ = false;
};

} // namespace kv
