// Stand-in until the model subsystem is built: a game object of a scene with
// a name, a world placement and named bones placed relative to it, the flag
// and state bytes the game reads, a table of named actions, the link that
// makes it follow another model (or one of its bones) and the controller that
// moves it, which the character subsystem owns.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class ModelController;

class Model {
public:
    // Flag byte: cleared when the model is selected as main character.
    static constexpr uint8_t FLAG_UNSELECTED = 0x2;
    // State byte: set when a pose lookup asks to keep the model updated.
    static constexpr uint8_t STATE_POSE_READ = 0x1;

    Model(std::string name, const PoseMatrix& pose) : name_(std::move(name)), pose_(pose) {}
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    const std::string& name() const { return name_; }
    // A bone placed by `local` in the model's own space.
    void addBone(std::string name, const PoseMatrix& local);
    // The bone's index (names compared without case), or -1.
    int32_t findBone(const std::string& name) const;
    // False for an index outside the bones.
    [[nodiscard]] bool getBoneWorldPose(int32_t bone, PoseMatrix& out) const;
    // The model's own placement, after its master's (or the master's bone's)
    // while it is linked.
    void getWorldPose(PoseMatrix& out) const;
    void setWorldPose(const PoseMatrix& pose) { pose_ = pose; }

    // The action that cursor records name by number; "" outside the table.
    void addAction(std::string name) { actions_.push_back(std::move(name)); }
    std::string actionName(int32_t number) const;

    // Follows `master` (by its bone when one is named), keeping the model's
    // own placement as the offset. A missing master or bone logs "Object [%s]
    // link: Fail link to [%s] bone [%s]" and gives false. The master is a
    // model of the same scene, which lives as long as this one.
    [[nodiscard]] bool link_object(const Model* master, const std::string& masterName, const std::string& bone);
    // Stops following; true.
    bool unlink();
    const Model* master() const { return master_; }
    const std::string& masterBone() const { return masterBone_; }

    // Taking the role logs "Select main character [%s]".
    void setMainCharacter(bool on);
    bool mainCharacter() const { return mainCharacter_; }

    // None until the character subsystem gives it one.
    ModelController* controller = nullptr;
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
    std::vector<std::string> actions_;
    const Model* master_ = nullptr;
    std::string masterBone_;
    bool mainCharacter_ = false;
};

} // namespace kv
