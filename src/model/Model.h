// Stand-in until the model subsystem is built: a game object of a scene with
// a name, a world placement and named bones placed relative to it, the flag
// and state bytes the game reads.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Model {
public:
    // Flag byte: cleared when the model is selected as main character.
    static constexpr uint8_t FLAG_UNSELECTED = 0x2;
    // State byte: set when a pose lookup asks to keep the model updated.
    static constexpr uint8_t STATE_POSE_READ = 0x1;

    Model(std::string name, const PoseMatrix& pose) : name_(std::move(name)), pose_(pose) {}

    const std::string& name() const { return name_; }
    // A bone placed by `local` in the model's own space.
    void addBone(std::string name, const PoseMatrix& local);
    // The bone's index (names compared without case), or -1.
    int32_t findBone(const std::string& name) const;
    // False for an index outside the bones.
    [[nodiscard]] bool getBoneWorldPose(int32_t bone, PoseMatrix& out) const;
    void getWorldPose(PoseMatrix& out) const { out = pose_; }
    void setWorldPose(const PoseMatrix& pose) { pose_ = pose; }

    void setMainCharacter(bool on) { mainCharacter_ = on; }
    bool mainCharacter() const { return mainCharacter_; }

    uint8_t flags = FLAG_UNSELECTED;
    uint8_t state = 0;

private:
    struct Bone {
        std::string name;
        PoseMatrix local;
    };

    std::string name_;
    PoseMatrix pose_;
    std::vector<Bone> bones_;
    bool mainCharacter_ = false;
};

} // namespace kv
