// What the scene shadows ask of the scene around them. Casters, receivers and
// lights are named by game-object links; the scene resolves them: a model
// that casts or receives shadows as ShadowModel, an object of kind light as
// ShadowLight. The scene also gives its current camera's place, the game
// camera mode and the light sets' soft-shadow values. The scene subsystem
// implements it; tests give a fake.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct FrameView;

struct ElementLightShadow;
struct ShadowItem;

inline constexpr uint32_t LINK_INDEX_MASK = GameObjectLink::INDEX_MASK;

class ShadowModel {
public:
    // The model flag word bits the shadows read.
    static constexpr uint32_t FLAG_LIT = 0x4;
    static constexpr uint32_t FLAG_IN_VIEW = 0x8;
    static constexpr uint32_t FLAG_MAIN_CHARACTER = 0x20000;
    static constexpr uint32_t FLAG_SHADOW_CASTER = 0x200000;
    static constexpr uint32_t FLAG_SHADOW_RECEIVER = 0x400000;

    virtual const std::string& shadowName() const = 0;
    virtual uint32_t shadowFlags() const = 0;
    // Shown and pushed.
    virtual bool isActive() const = 0;
    virtual void shadowWorldPose(PoseMatrix& out) const = 0;
    // The bone of exactly that name when it has a world pose: that pose and
    // the bone's height offset; false otherwise.
    virtual bool shadowBone(const char* name, PoseMatrix& pose, float& heightOffset) const = 0;
    // Axis-aligned bounds of the visible elements in the frame `frame`
    // carries world space to; false when no element is visible.
    virtual bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const = 0;
    // The size vector of the model data; (1, 1, 1) while it is not loaded.
    virtual Vector3 dataSize() const = 0;
    // The distinct lights that light the visible, lit elements.
    virtual void collectElementLinks(std::vector<GameObjectLink>& out) const = 0;
    virtual const std::string& lightSetName() const = 0;
    // Whether the model takes shadows when it is drawn.
    virtual bool receivesShadows() const { return (shadowFlags() & FLAG_SHADOW_RECEIVER) != 0; }
    // Every element drawn with the item: into the shadow target (the
    // caster's silhouette), and on the model darkened (the receiving pass).
    virtual void drawShadowProjection(const FrameView&, const ShadowItem&, const ElementLightShadow*) {}
    virtual void drawShadowPass(const FrameView&, const ShadowItem&, const ElementLightShadow*) {}

protected:
    ~ShadowModel() = default;
};

class ShadowLight {
public:
    // A directional light shines along the third axis of its pose; any other
    // from the pose's origin.
    virtual bool directional() const = 0;
    virtual void lightWorldPose(PoseMatrix& out) const = 0;
    // The darkness parameters of the shadows it casts; none for the defaults.
    virtual const ElementLightShadow* shadowParameters() const { return nullptr; }

protected:
    ~ShadowLight() = default;
};

class ShadowWorld {
public:
    static constexpr int32_t CAMERA_MODE_GAME = 1;
    static constexpr int32_t CAMERA_MODE_STILLFRAME = 6;
    static constexpr int32_t CAMERA_MODE_GTA = 11;
    // The mode that counts while the player-camera override is on.
    static constexpr int32_t CAMERA_MODE_OVERRIDE = 12;

    virtual const std::string& sceneName() const = 0;
    // The model of a link; null when the link resolves to no model.
    virtual ShadowModel* shadowModel(GameObjectLink link) = 0;
    // The object of a link when it is of kind light (9), else null.
    virtual const ShadowLight* shadowLight(GameObjectLink link) = 0;
    // The place of the current scene's current camera; false without one.
    virtual bool cameraPosition(Vector3& out) const = 0;
    virtual int32_t gameCameraMode() const = 0;
    virtual bool playerCameraOverride() const = 0;
    // The link of the main character; 0 for none.
    virtual GameObjectLink mainCharacterLink() const = 0;
    // The soft-shadow value of the light set of that name.
    virtual float lightSetSoftShadow(const std::string& lightSet) = 0;
    // The first shadow target has a texture: items are refreshed only then.
    virtual bool shadowTargetReady() const = 0;

protected:
    ~ShadowWorld() = default;
};

} // namespace kv
