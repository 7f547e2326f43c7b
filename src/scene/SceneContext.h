// The render context of a scene data entry: every scene pushed on the entry
// is one of its instances, in push order, and the first one's sky and rain
// are queued and drawn every frame. The scenes are reached only through
// ContextScene, which the scene implements.
//
// Its draw items carry the instance index in their model-index field and
// the item kind in their element field, the rest 0; kind 0 is the sky (draw
// list 0, key 0), kind 1 the rain (the list and key its rain asks for).
#pragma once

#include "core/resource/ResourceOwner.h"
#include "render/pass/queue/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace kv {

class RenderQueue;
class ResourceEntry;

// What a scene context asks of a scene. Its pushed bit is the resource
// owner's, its name the owner's name.
class ContextScene : public ResourceOwner {
public:
    // A hidden sky keeps its draw item and draws nothing.
    virtual bool skyHidden() const = 0;
    // Draws the sky (through the fixed pipeline at details 0, by shaders
    // otherwise: the scene's sky knows which).
    virtual void drawSky(const FrameView& view) = 0;
    virtual bool hasRain() const = 0;
    // The rain's draw key, with its draw list in `list`; a negative key
    // queues nothing.
    virtual int32_t rainDrawKey(int32_t& list) const = 0;
    virtual void drawRain(const FrameView& view) = 0;

protected:
    ContextScene() = default;
};

class SceneContext final : public ObjectContext {
public:
    static constexpr int32_t ITEM_SKY = 0;
    static constexpr int32_t ITEM_RAIN = 1;
    static constexpr int32_t SKY_DRAW_LIST = 0;
    static constexpr int32_t SKY_DRAW_KEY = 0;

    SceneContext(RenderQueue& queue, ResourceEntry& entry) : queue_(queue), entry_(entry) {}
    // The scenes are not touched.
    ~SceneContext() override = default;

    ResourceEntry& entry() const { return entry_; }
    const std::vector<ContextScene*>& instances() const { return instances_; }
    void addInstance(ContextScene& scene) { instances_.push_back(&scene); }
    // The last instance takes the removed one's place; false when it is not
    // an instance.
    bool removeInstance(const ContextScene& scene);

    int32_t kind() const override { return KIND_SCENE; }
    // Queues the first instance's sky and rain.
    void prepare(const PoseMatrix& camera, const FrameView& view) override;
    // True while it has an instance.
    [[nodiscard]] bool needsUpdate() override { return !instances_.empty(); }
    // Draws the run of this context's items from `start`; the first index
    // not handled.
    [[nodiscard]] int32_t draw(std::span<const RenderItem> items, int32_t start, int32_t step,
        const FrameView& view) override;
    // The sky and rain have no depth pass and draw nothing into targets.
    bool drawDepth(const FrameView&) override { return true; }
    bool drawToTarget(float, float, float) override { return true; }

private:
    RenderQueue& queue_;
    ResourceEntry& entry_;
    std::vector<ContextScene*> instances_;
};

} // namespace kv
