// A scene for the shadows' fuzz target: one caster model lit by two lights,
// one of them directional, seen by a camera; every other link resolves to
// nothing. The model draws nothing.
#pragma once

#include "render/pass/shadow/ShadowWorld.h"

#include <string>
#include <utility>
#include <vector>

namespace kv::fuzz {

// The scene owns its model and lights and hands out pointers to these members, so it must outlive
// whatever shadows are built on it.
class ShadowScene final : public ShadowWorld {
public:
    static constexpr GameObjectLink CASTER = 2;
    static constexpr GameObjectLink MISSING_CASTER = 6;
    static constexpr GameObjectLink RECEIVER = 3;
    static constexpr GameObjectLink POINT_LIGHT = 4;
    static constexpr GameObjectLink SUN = 0x01000005;
    // Used for both the width and the height of the atlas, which makes it square.
    static constexpr int32_t TARGET_SIZE = 256;

    const std::string& sceneName() const override { return name_; }
    ShadowModel* shadowModel(GameObjectLink link) override
    {
        // Only the index part of the link is compared, so a link to the caster with other bits set
        // still finds the model.
        return (link & LINK_INDEX_MASK) == CASTER ? &model_ : nullptr;
    }
    const ShadowLight* shadowLight(GameObjectLink link) override
    {
        // Lights are compared by the whole link, unlike the model: 0x01000005 finds the sun, a
        // bare 5 finds nothing.
        if (link == POINT_LIGHT)
            return &point_;
        return link == SUN ? &sun_ : nullptr;
    }
    bool cameraPosition(Vector3& out) const override
    {
        // Five units back along z and one up from the model, whose pose is the identity.
        out = {0.0f, 1.0f, -5.0f};
        return true;
    }
    int32_t gameCameraMode() const override { return 10; }
    bool playerCameraOverride() const override { return false; }
    GameObjectLink mainCharacterLink() const override { return CASTER; }
    float lightSetSoftShadow(const std::string&) override { return 1.5f; }
    bool shadowTargetReady() const override { return true; }

private:
    class Model final : public ShadowModel {
    public:
        const std::string& shadowName() const override { return name_; }
        uint32_t shadowFlags() const override { return FLAG_LIT | FLAG_IN_VIEW | FLAG_SHADOW_CASTER; }
        bool isActive() const override { return true; }
        void shadowWorldPose(PoseMatrix& out) const override { out = PoseMatrix::identity(); }
        // No bone is ever found, and the output arguments are left untouched.
        bool shadowBone(const char*, PoseMatrix&, float&) const override { return false; }
        bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const override
        {
            min = frame.transformPoint({-0.5f, -0.5f, -0.5f});
            max = frame.transformPoint({0.5f, 0.5f, 0.5f});
            // Two opposite corners are transformed, and a turning frame can reverse their order on
            // an axis. A half turn about y takes x from -0.5 and 0.5 to 0.5 and -0.5; the swap
            // restores min <= max.
            for (int axis = 0; axis < 3; ++axis)
                if (min[axis] > max[axis])
                    std::swap(min[axis], max[axis]);
            return true;
        }
        Vector3 dataSize() const override { return {1.0f, 1.0f, 1.0f}; }
        void collectElementLinks(std::vector<GameObjectLink>& out) const override
        {
            // Appends without clearing the list. Both links are ones that shadowLight resolves, so
            // the model is lit by a point light and a directional one.
            out.push_back(POINT_LIGHT);
            out.push_back(SUN);
        }
        const std::string& lightSetName() const override { return name_; }

    private:
        std::string name_ = "crate";
    };
    class Light final : public ShadowLight {
    public:
        explicit Light(bool directional) : directional_(directional) {}
        bool directional() const override { return directional_; }
        void lightWorldPose(PoseMatrix& out) const override
        {
            // Both lights share this pose and differ only in the directional flag.
            out = PoseMatrix::translation({1.0f, 4.0f, -1.0f});
        }

    private:
        bool directional_;
    };

    std::string name_ = "harbour";
    Model model_;
    Light point_ {false};
    Light sun_ {true};
};

} // namespace kv::fuzz
