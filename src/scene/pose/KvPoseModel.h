// A placed model: what the live model shows (`modelName`, its texture set,
// animations and scale) and where it stands once placed (`currentPose`; a
// zero X axis means not placed yet). A model name beginning with '$' names a
// group of random characters, one beginning with '^' asks for a model
// trigger. `trajectory` holds the points of a walk.
#pragma once

#include "core/object/GameObjectLink.h"
#include "scene/pose/KvPose.h"
#include "scene/pose/Vec3Array.h"

#include <string>

namespace kv {

class KvPose_Model final : public KvPose {
public:
    int32_t textureSetValue = 0;
    Vector3 size{1.0f, 1.0f, 1.0f};
    PoseMatrix currentPose = zeroPose();
    GameObjectLink instance;
    std::string modelName;
    std::string animationName;
    std::string faceAnimationName;
    Vec3Array trajectory;

    KvPose_Model() = default;
    ~KvPose_Model() override;
    KvPose_Model(const KvPose_Model&) = delete;
    KvPose_Model& operator=(const KvPose_Model&) = delete;

    static constexpr PoseMatrix zeroPose() { return {Matrix3{}, Vector3{}}; }

    KvPoseKind kind() const override { return KVPOSE_MODEL; }
    // Relinks the live model (or model trigger) by name after loading; a
    // missing random character is not reported. True.
    bool push() override;
    bool pop() override;
    // Keeps a live model whose data still matches (any random character,
    // any model trigger), else makes the object again at `pose`; then
    // applies the pose.
    bool refresh() override;
    // The live object of `modelName`: none for an empty name, a model
    // trigger for '^', a random character of the group for '$', else a
    // model of that data.
    bool createInstance(int32_t flags) override { return createInstanceAt(flags, 0); }
    // The same, the new model taking the repository slot `requestedLink`
    // when it is above 0 (a re-drawn character in its predecessor's place).
    bool createInstanceAt(int32_t flags, int32_t requestedLink);
    // The model (its place kept in `currentPose`) or trigger deleted.
    void releaseInstance() override;
    // Name, scale, placement and texture set onto the live model; `full`
    // also restarts its animations and its walk.
    void applyToInstance(bool full) override;
    // The live model is no longer to be deleted by the scene's update.
    void keepInstance() override;
    bool hasTrajectory() const override { return !trajectory.empty(); }
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    // Model poses named alike up to and including their first '#'
    // (guard#1, guard#7) form a group; a name without '#' is in none.
    bool sameGroup(const KvPose& other) const override;
    bool hasInstance() const override { return instance.word() != 0; }
    void dropInstance() override { instance = 0u; }
    // The model stays where it was placed: its pose is not edited.
    void setPose(const PoseMatrix&, int32_t) override {}
    bool getSize(Vector3& out) const override;
    bool setSize(const Vector3& v) override;
    int32_t textureSet() const override { return textureSetValue; }
    bool setTextureSet(int32_t value, bool refreshNow) override;
    const char* objectName() const override { return modelName.c_str(); }
    bool setObjectName(const char* text, bool refreshNow) override;
    const char* animation() const override { return animationName.c_str(); }
    bool setAnimation(const char* text, bool refreshNow) override;
    const char* faceAnimation() const override { return faceAnimationName.c_str(); }
    bool setFaceAnimation(const char* text, bool refreshNow) override;
    void exportXml(XmlTag& parent, int32_t number) const override;
    void takeInstance(KvPose& other) override;
    // Everything but `currentPose` and `faceAnimation`.
    void copyBodyTo(KvPose& other) const override;

protected:
    int32_t textPointCount() const override { return trajectory.count(); }
};

} // namespace kv
