// What the render queue asks of everything it draws (models, particle
// systems, sprite sets, scenes), for one view of a pass at a time: follow
// the view, say whether it is visible, draw a run of its own items of a
// draw list, make its data resident and draw its depth pre-pass, and draw
// itself into a special target. The subsystems derive their contexts from it.
#pragma once

#include <cstdint>

namespace kv {

struct DrawItem;
struct FrameView;
struct PoseMatrix;
class RenderObject;

class ObjectContext {
public:
    ObjectContext() = default;
    // A context that goes while it is registered leaves its record without one.
    virtual ~ObjectContext();
    ObjectContext(const ObjectContext&) = delete;
    ObjectContext& operator=(const ObjectContext&) = delete;

    // The view the pass draws and the active camera's pose (the view's, or
    // the last one's when the view has no camera), after the visibility test.
    virtual void update(const FrameView& view, const PoseMatrix& camera) = 0;
    // Whether the context is drawn this frame; it may put its items into the
    // draw lists here. A context may also go away inside its own test.
    [[nodiscard]] virtual bool testVisibility() = 0;
    // Draws items of `items` starting at `index`, walking by `direction` (+1
    // or -1); the index the walk continues at.
    [[nodiscard]] virtual int32_t drawItems(const FrameView& view, DrawItem* items, int32_t count, int32_t index,
        int32_t direction) = 0;
    // Makes its data resident and draws its pre-pass (the depth pass).
    virtual void prepare(const FrameView& view) = 0;
    // Draws itself into a special target with the target pass's arguments.
    virtual void renderToTarget(float first, float second, float third) = 0;

    // The registry record drawing this context; none before it is created.
    RenderObject* renderObject() const { return renderObject_; }
    void setRenderObject(RenderObject* object) { renderObject_ = object; }

private:
    RenderObject* renderObject_ = nullptr;
};

} // namespace kv
