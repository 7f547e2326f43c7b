// The render context of one particle effect: the pushed particles that show
// it. Once a frame the render queue asks it which of its instances are in
// view (each instance culls itself), then it queues one draw item for each
// drawn layer of each drawn instance, keyed by the layer's draw order plus
// the instance's camera-distance key, so that one sorted list orders every
// particle of the scene. Drawing an item draws that instance's layer.
#pragma once

#include "render/pass/queue/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace kv {

class Particle;
class RenderQueue;
class ResourceEntry;

class ParticleContext final : public ObjectContext {
public:
    // The render context kind of particle effects.
    static constexpr int32_t KIND = KIND_PARTICLE;
    // The draw list the items go to (drawn back to front). An item carries
    // the instance's position in its model-index field and the layer in its
    // element field.
    static constexpr int32_t DRAW_LIST = 0;

    ParticleContext(ResourceEntry* entry, RenderQueue* queue) : entry_(entry), queue_(queue) {}

    int32_t kind() const override { return KIND; }

    // Runs every instance's culling; true when some instance is drawn.
    [[nodiscard]] bool isVisible();
    // The draw items of the drawn layers of the drawn instances, into the
    // queue's draw list.
    void prepareDraw();

    void prepare(const PoseMatrix&, const FrameView&) override { prepareDraw(); }
    [[nodiscard]] bool needsUpdate() override { return isVisible(); }
    // Draws the run of this context's items from `start`, stepping by
    // `step`; the index of the first item not handled.
    [[nodiscard]] int32_t draw(std::span<const RenderItem> items, int32_t start, int32_t step,
        const FrameView& view) override;
    // True when no instance is left; otherwise the instances still there
    // are reported.
    [[nodiscard]] bool checkReleased() const override;

    const std::vector<Particle*>& instances() const { return instances_; }
    ResourceEntry* entry() const { return entry_; }
    // Appended once; false when already there.
    bool addInstance(Particle& particle);
    // The last instance takes its place; false when it was not there.
    bool removeInstance(Particle& particle);

private:
    ResourceEntry* entry_;
    RenderQueue* queue_;
    std::vector<Particle*> instances_;
    // The first drawn layer of the effect is reported once.
    bool reportedDraw_ = false;
};

} // namespace kv
