// What the render queue asks of everything it draws (models, particle
// effects, sprite sets, scenes). Once a frame, for each registered context:
// whether something in it changed (its answer decides the depth pass), then
// put its items into the draw lists for the camera's placement. The queue
// then hands back each run of its items to draw; the depth pass and the
// special-target pass reach the contexts directly. The view each call gets
// is the pass's own (a mirror, a screenshot, the orthographic target).
#pragma once

#include <cstdint>
#include <span>

namespace kv {

struct FrameView;
struct PoseMatrix;
struct RenderItem;
class RenderObject;

class ObjectContext {
public:
    static constexpr int32_t KIND_BASE = 0;
    static constexpr int32_t KIND_MODEL = 1;
    static constexpr int32_t KIND_PARTICLE = 2;
    static constexpr int32_t KIND_SPRITE = 5;
    static constexpr int32_t KIND_SCENE = 6;

    ObjectContext() = default;
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    virtual int32_t kind() const { return KIND_BASE; }
    // A context that goes while it is registered leaves its record without one.
    virtual ~ObjectContext();
    // Puts its items into the queue's draw lists, for the camera at `camera`
    // (the view's, or the last one's when the view has none).
    virtual void prepare(const PoseMatrix& camera, const FrameView& view) = 0;
    // Whether something in the context changed this frame; asked before
    // prepare. A context may go away inside either call.
    [[nodiscard]] virtual bool needsUpdate() { return false; }
    // Draws the run of its own items of one draw-list entry that begins at
    // `start`, walking by `step` (+1 or -1); the index of the first item not
    // drawn. By default one item is passed over.
    [[nodiscard]] virtual int32_t draw(std::span<const RenderItem> items, int32_t start, int32_t step,
        const FrameView& view);
    // The depth pass of everything it holds, for contexts whose needsUpdate
    // said yes this frame.
    virtual bool drawDepth(const FrameView&) { return false; }
    // Draws itself into a special target with the target pass's arguments.
    virtual bool drawToTarget(float, float, float) { return false; }
    // True when no instance is registered any more; otherwise false, after
    // reporting the ones left.
    [[nodiscard]] virtual bool checkReleased() const { return true; }

    // The registry record drawing this context; none before it is created.
    RenderObject* renderObject() const { return renderObject_; }
    void setRenderObject(RenderObject* object) { renderObject_ = object; }

private:
    RenderObject* renderObject_ = nullptr;
};

} // namespace kv
