// A trigger box: `size` is its extent along the pose axes; the live trigger
// it stands for is held by link only.
#pragma once

#include "core/object/GameObjectLink.h"
#include "scene/pose/KvPose.h"

namespace kv {

class KvPose_Trigger final : public KvPose {
public:
    Vector3 size{0.5f, 0.35f, 0.5f};
    GameObjectLink instance;

    KvPoseKind kind() const override { return KVPOSE_TRIGGER; }
    // Relinks the scene's trigger of the pose's name after loading. True.
    bool push() override;
    bool pop() override;
    // A trigger of the current scene with the pose's name, placement and
    // size; false without a scene or when the scene refuses it.
    bool createInstance(int32_t flags) override;
    void releaseInstance() override;
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    bool hasInstance() const override { return instance.word() != 0; }
    void dropInstance() override { instance = 0u; }
    bool getSize(Vector3& out) const override;
    bool setSize(const Vector3& v) override;
    void exportXml(XmlTag& parent, int32_t number) const override;
    void takeInstance(KvPose& other) override;
    void copyBodyTo(KvPose& other) const override;
};

} // namespace kv
