// A scene for the shadows without a scene subsystem: models and lights by
// link, a camera place, the camera mode and the light sets' soft-shadow
// values, all set by the test.
#pragma once

#include "render/pass/shadow/ShadowItem.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <map>
#include <string>
#include <vector>

namespace kv::test {

// Answers the shadow code's questions about a scene from plain public fields that the test writes,
// so a change shows at the next call. The world looks up models and lights by link and holds only
// pointers, so the test must keep the objects alive while they are in its maps. The model works
// out its bounds from its pose and a local box, and notes the light of each draw call instead of
// drawing. The light has just a kind and a pose.
class FakeShadowModel final : public ShadowModel {
public:
    explicit FakeShadowModel(std::string name = "model") : name_(std::move(name)) {}

    const std::string& shadowName() const override { return name_; }
    uint32_t shadowFlags() const override { return flags; }
    bool isActive() const override { return active; }
    void shadowWorldPose(PoseMatrix& out) const override { out = pose; }
    bool shadowBone(const char*, PoseMatrix&, float&) const override { return false; }
    bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const override
    {
        // `min` and `max` are left untouched, so a caller must not read them after false.
        if (!bounded)
            return false;
        PoseMatrix place = pose;
        // Joins the pose and the caller's frame, so each corner needs one transform.
        place.multiply(frame);
        min = place.transformPoint(low);
        max = min;
        // Corner 0 is `low` itself and already set both limits, so the loop starts at 1. Bits 0, 1
        // and 2 choose the high side in x, y and z: corner 5 is high x, low y, high z. All corners
        // are needed, because a turned box can reach its extremes at any of them.
        for (int corner = 1; corner < 8; ++corner) {
            const Vector3 p = place.transformPoint(
                {(corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z});
            for (int axis = 0; axis < 3; ++axis) {
                min[axis] = std::min(min[axis], p[axis]);
                max[axis] = std::max(max[axis], p[axis]);
            }
        }
        return true;
    }
    // Fixed, and independent of `low`, `high` and `bounded`.
    Vector3 dataSize() const override { return {1.0f, 1.0f, 1.0f}; }
    void collectElementLinks(std::vector<GameObjectLink>& out) const override
    {
        // Appends, keeping whatever the caller has already collected.
        out.insert(out.end(), lights.begin(), lights.end());
    }
    const std::string& lightSetName() const override { return lightSet; }
    void drawShadowProjection(const FrameView&, const ShadowItem& item, const ElementLightShadow*) override
    {
        // One entry per call, so the list's size counts the draws until the test clears it.
        projected.push_back(item.lightLink);
    }
    void drawShadowPass(const FrameView&, const ShadowItem& item, const ElementLightShadow*) override
    {
        received.push_back(item.lightLink);
    }

    // Lit by default, so a model can cast without further setup.
    uint32_t flags = FLAG_LIT | FLAG_IN_VIEW;
    bool active = true;
    PoseMatrix pose;
    bool bounded = true;
    Vector3 low {-0.5f, -0.5f, -0.5f};
    Vector3 high {0.5f, 0.5f, 0.5f};
    std::vector<GameObjectLink> lights;
    std::string lightSet = "evening";
    std::vector<GameObjectLink> projected;
    std::vector<GameObjectLink> received;

private:
    std::string name_;
};

class FakeShadowLight final : public ShadowLight {
public:
    bool directional() const override { return isDirectional; }
    void lightWorldPose(PoseMatrix& out) const override { out = pose; }

    bool isDirectional = false;
    PoseMatrix pose = PoseMatrix::translation({0.0f, 10.0f, 0.0f});
};

class FakeShadowWorld final : public ShadowWorld {
public:
    const std::string& sceneName() const override { return name; }
    ShadowModel* shadowModel(GameObjectLink link) override
    {
        // find() rather than [], so asking for an unknown link gives null and adds no entry.
        const auto found = models.find(link);
        return found != models.end() ? found->second : nullptr;
    }
    const ShadowLight* shadowLight(GameObjectLink link) override
    {
        const auto found = lights.find(link);
        return found != lights.end() ? found->second : nullptr;
    }
    bool cameraPosition(Vector3& out) const override
    {
        // Written even when there is no camera; only the return value tells whether it counts.
        out = camera;
        return hasCamera;
    }
    int32_t gameCameraMode() const override { return mode; }
    bool playerCameraOverride() const override { return override; }
    GameObjectLink mainCharacterLink() const override { return mainCharacter; }
    float lightSetSoftShadow(const std::string&) override { return softShadow; }
    bool shadowTargetReady() const override { return targetReady; }

    std::string name = "harbour";
    std::map<GameObjectLink, FakeShadowModel*> models;
    std::map<GameObjectLink, FakeShadowLight*> lights;
    Vector3 camera;
    bool hasCamera = true;
    int32_t mode = 10;
    bool override = false;
    GameObjectLink mainCharacter = 0;
    float softShadow = 2.0f;
    bool targetReady = true;
};

} // namespace kv::test
