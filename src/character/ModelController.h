// A model controller: the object that moves one model on behalf of scripts,
// input and the story. Every kind (character, boat, position) implements this
// interface; the operations are declared in the order the kinds rely on, and
// each one a kind does not support keeps the base behaviour below: either a
// logged "Controller NOT support ..." line with a false or empty result, or
// nothing at all.
//
// A model owns at most one controller. The model reaches it through its
// controller slot (ControllerSlot.h adapts the slot's roles to these
// operations); input reaches the main character's controller through
// InputModelController.
#pragma once

#include "core/math/VectorSmoother.h"
#include "input/InputModelController.h"
#include "model/ModelFlags.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class AnimControl;
class ControllerHost;
class CurrentTime;
class DataStream;
class Model;
class ScriptEvent;
struct Matrix3;
struct PoseMatrix;
struct Quaternion;
struct Vector3;

// The cells of a controller's direct-control speed table (indices 0 to 8).
// For a character they come in pairs by stance and pace; cell 8 is kept but
// unused.
enum ControllerFpsSetup : int32_t {
    FPS_WALK = 0,
    FPS_WALK_SIDE = 1,
    FPS_CROUCH_WALK = 2,
    FPS_CROUCH_WALK_SIDE = 3,
    FPS_RUN = 4,
    FPS_RUN_SIDE = 5,
    FPS_CROUCH_RUN = 6,
    FPS_CROUCH_RUN_SIDE = 7,
    FPS_RESERVED = 8,
    FPS_CELL_COUNT = 9,
};

class ModelController : public InputModelController {
public:
    // The movement bits characters and boats keep of their input and save
    // with it (one layout for both).
    static constexpr uint32_t MOVE_RUN = 0x1;
    static constexpr uint32_t MOVE_ALWAYS_RUN = 0x2;
    static constexpr uint32_t MOVE_CROUCH = 0x4;
    static constexpr uint32_t MOVE_MOVING = 0x8;
    static constexpr uint32_t MOVE_AUTO = 0x10;
    static constexpr uint32_t MOVE_FORWARD_HELD = 0x20;
    static constexpr uint32_t MOVE_BACK_HELD = 0x40;
    static constexpr uint32_t MOVE_LEFT_HELD = 0x80;
    static constexpr uint32_t MOVE_RIGHT_HELD = 0x100;
    static constexpr uint32_t MOVE_ITEM = 1u << 20;
    // The direction bits of a direct-control step.
    static constexpr uint32_t DIRECTION_FORWARD = 0x2;
    static constexpr uint32_t DIRECTION_BACK = 0x4;
    static constexpr uint32_t DIRECTION_LEFT = 0x8;
    static constexpr uint32_t DIRECTION_RIGHT = 0x10;

    // The position smoother's two stages follow the body this fast.
    static constexpr float SMOOTHER_FIRST_TAU = 0.05f;
    static constexpr float SMOOTHER_SECOND_TAU = 0.1f;

    // Stores the model and starts the position smoother at the model's
    // position at `now`. The host answers the controller's questions about
    // the scene and posts its script events; it may be null (then every
    // lookup fails as if there were no scene).
    ModelController(Model& model, ControllerHost* host, const CurrentTime& now);
    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    //  0: frees the smoother.
    virtual ~ModelController();
    //  1: the kind, as ModelControllerType's value (character 1, boat 2,
    //     position 3).
    int32_t getType() const override = 0;
    //  2: the frame's step; false only where a kind says so.
    virtual bool update(const CurrentTime& time) = 0;
    //  3: the model's pending root motion (translation in the model's own
    //     axes, rotation), handed over only while the model has a body.
    virtual void applyRootMotion(const Vector3& translation, const Quaternion& rotation) = 0;
    //  4: the model was placed; it has already taken `pose` and stood at
    //     `previous` before (what a boat carrying the camera along needs).
    virtual void setPose(const PoseMatrix& pose, const PoseMatrix& previous, const CurrentTime& time) = 0;
    //  5: the three axes of the pose the controller keeps the model at.
    virtual void getOrientation(Matrix3& axes) const = 0;
    //  6: the model is about to play a sequence.
    virtual void disable() = 0;
    //  7: the model was teleported.
    virtual void stopWalking() = 0;
    //  8: the animation control a linked child model copies.
    virtual void copyAnimControlTo(AnimControl& control) const = 0;
    //  9: the key of the animation rules map (the model was linked or
    //     unlinked).
    virtual void setAnimRulesMap(const std::string& name) = 0;
    // 10..12: stances; none by default.
    virtual bool isCrouch() const { return false; }
    virtual bool isItem() const { return false; }
    virtual bool isRun() const { return false; }
    // 13: whether it walks towards a target.
    virtual bool isMoving() const = 0;
    // 14: main-character selection, alignment and the camera's reset.
    void reset() override = 0;
    // 15: the model is about to delete it.
    virtual void stop() {}
    // 16: "Controller not support optional EVENTS", false.
    virtual bool setEvent(const std::string& event, const std::string& handler);
    // 17: an animation event of kind action; true: taken.
    virtual bool actionDone(const std::string& action);
    // 18: "Controller NOT support getCUrrentState()", "".
    virtual std::string getState(const std::string& attribute) const;
    // 19: "Controller NOT support RUN", false.
    virtual bool run(int32_t argument);
    // 20: "Controller NOT support EyeGET method()", false.
    virtual bool eyeGet(PoseMatrix& pose);
    // 21: "Controller NOT support NONE target type", false.
    virtual bool stay();
    // 22: "Controller NOT support WAYPOINT target type", false.
    virtual bool go2waypoint(const std::string& waypoint, bool direct);
    // 23: "Controller NOT support FOLLOW target type", false. The first
    //     number is the radius around the followed object, the second the
    //     distance kept from it.
    virtual bool follow2model(const std::string& object, float radius, float distance);
    // 24: "Controller NOT support TRAJECTORY target type", false. `fromModel`
    //     is set when the model starts its own trajectory.
    virtual bool go2trajectory(const std::string& waypoint, bool fromModel);
    // 25, 26: the save record; bytes moved or the first negative result.
    [[nodiscard]] virtual int32_t write(DataStream& out) const = 0;
    [[nodiscard]] virtual int32_t read(DataStream& in) = 0;
    // 27, 28: the model's push and pop; true.
    virtual bool push();
    virtual bool pop();
    // 29: the eyes' height above the model's origin; 0.
    float eyeHeight(bool refresh) const override;
    // 30: places a camera pose given relative to the eyes; nothing.
    void cameraPose(PoseMatrix& pose) const override;
    // 31: the largest offsets (position controller); nothing.
    virtual void setLimits(const Vector3& limits);
    // 32: forgets held buttons and pending direct movement; nothing.
    virtual void clearDirectInput();
    // 33: the pointer moved; nothing.
    void pointerMove(float dx, float dy, float wheel, const CurrentTime& time) override;
    // 34..37: the held state of a direction button; nothing.
    void setMoveForward(bool on) override;
    void setMoveBack(bool on) override;
    void setMoveLeft(bool on) override;
    void setMoveRight(bool on) override;
    // 38..41: stances; nothing.
    void flipCrouch() override;
    void flipItem() override;
    void setCrouch(bool on) override;
    void setItem(bool on) override;
    // 42..45: pace and auto-move; nothing.
    virtual void releaseRun();
    void setRun(bool on) override;
    void flipRun() override;
    void toggleAutoMove(bool cancel) override;
    // 46: nothing.
    void jump() override;

    // The kind as the model names it.
    ModelControllerType controllerType() const { return static_cast<ModelControllerType>(getType()); }
    Model& model() const { return *model_; }
    ControllerHost* host() const { return host_; }

    // Stores a cell of the direct-control speed table of a character or a
    // boat and logs it; false, logged with the script's call site, for an
    // index outside 0..8 or another kind.
    bool setCharacterSpeed(int32_t index, float value);
    float speed(int32_t index) const;

    // The smoother a body-carried model glides after (stages 0.05 s, 0.1 s).
    VectorSmoother& positionSmoother() { return positionSmoother_; }
    const VectorSmoother& positionSmoother() const { return positionSmoother_; }

    // Asks the model to let go of (and delete) this controller. Asked during
    // the controller's own update, it is done by the model once that update
    // has returned, so no code runs on a deleted controller.
    void requestRelease() { releaseRequested_ = true; }
    bool releaseRequested() const { return releaseRequested_; }

protected:
    // The direct-control speeds; each kind sets its defaults and saves them.
    std::array<float, FPS_CELL_COUNT> speeds_ {};

private:
    Model* model_;
    ControllerHost* host_;
    VectorSmoother positionSmoother_;
    bool releaseRequested_ = false;
};

// The script events the animators post: an empty label and two, four or five
// arguments in order, each cut to 127 characters. The caller posts them under
// a handler (ControllerHost::postEvent).
ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2);
ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2, const std::string& a3,
    const std::string& a4);
ScriptEvent makeControllerEvent(const std::string& a1, const std::string& a2, const std::string& a3,
    const std::string& a4, const std::string& a5);

} // namespace kv
