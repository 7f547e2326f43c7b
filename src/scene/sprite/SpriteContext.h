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
    static constexpr int32_t KIND = KIND_SPRITE;

    explicit SpriteContext(const SpriteHost& host) : host_(host) {}

    int32_t kind() const override { return KIND; }

    // True only while the current camera is a screen camera (a camera that
    // follows the game mode takes the mode's kind) and one of the instances
    // is visible.
    [[nodiscard]] bool isVisible() const;

    // Nothing to queue: the 2D layer draws the sprites.
    void prepare(const PoseMatrix&, const FrameView&) override {}
    [[nodiscard]] bool needsUpdate() override { return isVisible(); }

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
