// The render context of one sprite resource: the sprites of that resource
// that are pushed. A screen draws nothing itself (the 2D layer draws its
// elements); the context only tells the render queue whether one of its
// sprites is shown on a screen camera.
#pragma once

#include "render/pass/queue/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace kv {

class Sprite;
class SpriteHost;

class SpriteContext final : public ObjectContext {
public:
    // The render context kind of sprite resources.
    static constexpr int32_t KIND = 5;

    explicit SpriteContext(const SpriteHost& host) : host_(host) {}

    int32_t kind() const { return KIND; }

    // True only while the current camera is a screen camera (a camera that
    // follows the game mode takes the mode's kind) and one of the instances
    // is visible.
    [[nodiscard]] bool isVisible() const;

    void update(const FrameView&, const PoseMatrix&) override {}
    [[nodiscard]] bool testVisibility() override { return isVisible(); }
    // Nothing to draw: the walk goes on at the next item.
    [[nodiscard]] int32_t drawItems(const FrameView&, DrawItem*, int32_t, int32_t index, int32_t direction) override
    {
        return index + direction;
    }
    void prepare(const FrameView&) override {}
    void renderToTarget(float, float, float) override {}

    const std::vector<Sprite*>& instances() const { return instances_; }
    // Appended once; false when already there.
    bool addInstance(Sprite& sprite);
    // The last instance takes its place; false when it was not there.
    bool removeInstance(Sprite& sprite);

private:
    const SpriteHost& host_;
    std::vector<Sprite*> instances_;
};

} // namespace kv
