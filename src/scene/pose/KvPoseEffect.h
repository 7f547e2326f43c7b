// Poses that place a live particle effect or a live light: a scale for it,
// its link, and the name of its data. A particle name beginning with '-'
// creates the effect hidden. The two kinds share their record layout (link,
// size, uint8-counted name) and differ in the name's field and messages.
#pragma once

#include "core/object/GameObjectLink.h"
#include "scene/pose/KvPose.h"

#include <string>

namespace kv {

// What the particle and light poses have in common: their fields and the
// operations on them, each kind naming its data field.
class KvPoseEffectFields {
public:
    Vector3 size{1.0f, 1.0f, 1.0f};
    GameObjectLink instance;

protected:
    [[nodiscard]] int32_t writeEffect(DataStream& stream, const std::string& dataName) const;
    [[nodiscard]] int32_t readEffect(DataStream& stream, std::string& dataName, const char* record);
    [[nodiscard]] int32_t printEffect(DataStream& stream, const char* field, const std::string& dataName) const;
    [[nodiscard]] int32_t parseEffect(PoseTextInput& input, const char* field, std::string& dataName);
    void copyEffect(KvPoseEffectFields& other, std::string& otherName, const std::string& dataName) const;
    void reportUnreleased(const char* what, const std::string& poseName, const std::string& dataName) const;

    ~KvPoseEffectFields() = default;
};

class KvPose_Particle final : public KvPose, public KvPoseEffectFields {
public:
    std::string particleName;

    KvPose_Particle() = default;
    ~KvPose_Particle() override;
    KvPose_Particle(const KvPose_Particle&) = delete;
    KvPose_Particle& operator=(const KvPose_Particle&) = delete;

    KvPoseKind kind() const override { return KVPOSE_PARTICLE; }
    // Relinks the scene's effect of the pose's name after loading (a miss
    // is a warning). True.
    bool push() override;
    bool pop() override;
    // Keeps a live, active effect of the same data, else makes it again;
    // then applies the pose.
    bool refresh() override;
    // The effect of `particleName` (hidden for a leading '-'); true also
    // when the scene makes none.
    bool createInstance(int32_t flags) override;
    void releaseInstance() override;
    // The name, the object it hangs on ("instance--object.bone"), the scale
    // and the placement onto the live effect.
    void applyToInstance(bool full) override;
    void keepInstance() override;
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    bool hasInstance() const override { return instance.word() != 0; }
    void dropInstance() override { instance = 0u; }
    bool getSize(Vector3& out) const override;
    bool setSize(const Vector3& v) override;
    const char* objectName() const override { return particleName.c_str(); }
    bool setObjectName(const char* text, bool refreshNow) override;
    void exportXml(XmlTag& parent, int32_t number) const override;
    void takeInstance(KvPose& other) override;
    void copyBodyTo(KvPose& other) const override;
};

class KvPose_Light final : public KvPose, public KvPoseEffectFields {
public:
    std::string lightDataName;

    KvPose_Light() = default;
    ~KvPose_Light() override;
    KvPose_Light(const KvPose_Light&) = delete;
    KvPose_Light& operator=(const KvPose_Light&) = delete;

    KvPoseKind kind() const override { return KVPOSE_LIGHT; }
    // Relinks the scene's light of the pose's name after loading; false
    // when there is none.
    bool push() override;
    bool pop() override;
    // Keeps a live light of the same data, else makes it again; then
    // applies the pose.
    bool refresh() override;
    // Takes over a light of the scene with the pose's name (and its data
    // name), else adds one of `lightDataName`.
    bool createInstance(int32_t flags) override;
    void releaseInstance() override;
    // The name, the scale and the placement onto the live light.
    void applyToInstance(bool full) override;
    [[nodiscard]] int32_t writeKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t readKindBody(DataStream& stream) override;
    [[nodiscard]] int32_t printKindBody(DataStream& stream) const override;
    [[nodiscard]] int32_t parseKindBody(PoseTextInput& input) override;
    bool hasInstance() const override { return instance.word() != 0; }
    void dropInstance() override { instance = 0u; }
    bool getSize(Vector3& out) const override;
    bool setSize(const Vector3& v) override;
    const char* objectName() const override { return lightDataName.c_str(); }
    bool setObjectName(const char* text, bool refreshNow) override;
    void exportXml(XmlTag& parent, int32_t number) const override;
    void takeInstance(KvPose& other) override;
    void copyBodyTo(KvPose& other) const override;
};

} // namespace kv
