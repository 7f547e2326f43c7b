// The renderer's registry of render objects and its two per-frame draw
// lists. For each view every registered context says whether it changed and
// then puts its items into the lists for the camera's placement; the lists
// are then drawn through their contexts for that view: entries in ascending
// key order, list 1 first to last (nearest first), list 0 last to first
// (farthest first). The walks hold the engine lock, so the sound thread and
// the loaders never change a context mid-pass; while the locked bit is set
// no render object is created or released, and the walks set it themselves
// for as long as they run.
#pragma once

#include "core/math/PoseMatrix.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/SortedKeyArray.h"

#include <array>
#include <cstdint>
#include <list>

namespace kv {

class PassContext;
struct FrameView;

class RenderQueue {
public:
    // The flag word's bit set while a pass walks the contexts.
    static constexpr uint32_t FLAG_LOCKED = 0x1;
    static constexpr int32_t LIST_COUNT = 2;

    explicit RenderQueue(PassContext& context) : context_(context) {}
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    uint32_t flags() const { return flags_; }
    bool locked() const { return (flags_ & FLAG_LOCKED) != 0; }
    // Sets or clears the locked bit; the bit's value before.
    bool setLocked(bool locked);

    // Under the engine lock: the active camera follows the view's camera
    // (a view without one keeps the last), the lists are emptied, and every
    // render object, head first, records its context's needsUpdate and has
    // it prepare its items.
    void updateContexts(const FrameView& view);
    // Under the engine lock: list `list`'s items drawn through their contexts.
    void drawLists(const FrameView& view, int32_t list);
    // Both lists, 1 then 0; with the fixed pipeline the shaders are cleared first.
    void drawAll(const FrameView& view);
    // In 2D mode instead of drawing: the shaders cleared under the lock (fixed pipeline only).
    void clearShaders();
    // Under the engine lock, with details: the depth pass of every context
    // whose needsUpdate said yes this frame.
    void loadContextData(const FrameView& view);
    // Every registered context into a special target, without the lock.
    void renderContexts(float first, float second, float third);
    // The draw lists freed (at the renderer's release).
    void releaseLists();

    SortedKeyArray& list(int32_t index) { return lists_[static_cast<size_t>(index)]; }
    const PoseMatrix& activeCameraPose() const { return activeCameraPose_; }
    int32_t objectCount() const { return static_cast<int32_t>(objects_.size()); }

private:
    friend class RenderObject;

    // No current programs and no pending shaders: the fixed pipeline's draws.
    void clearPrograms();
    bool fixedPipeline() const;

    PassContext& context_;
    uint32_t flags_ = 0;
    std::list<RenderObject> objects_;
    std::array<SortedKeyArray, LIST_COUNT> lists_;
    PoseMatrix activeCameraPose_ = PoseMatrix::identity();
};

} // namespace kv
