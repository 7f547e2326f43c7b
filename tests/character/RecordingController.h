// A controller for tests of the game's wiring: it records, in order, each
// operation the game asks of it by role, and keeps an empty record.
#pragma once

#include "character/ModelController.h"
#include "core/math/Matrix3.h"
#include "core/math/PoseMatrix.h"

#include <string>
#include <vector>

namespace kv {

// Stands in for a real controller and keeps a list of the calls made on it, each as text with the
// arguments that matter to a test. Most operations go through note, which appends to calls and,
// when set, to an outside journal. The public fields choose what the controller answers, so a test
// sets them first, lets the game run and then looks at calls or count.
class RecordingController : public ModelController {
public:
    RecordingController(Model& model, ControllerHost* host, const CurrentTime& now, int32_t type = 1)
        : ModelController(model, host, now), type_(type)
    {
    }

    int32_t getType() const override { return type_; }
    // Frames are counted, not noted, so they do not bury the other calls. A requested release
    // still answers true.
    bool update(const CurrentTime&) override
    {
        ++updates;
        if (releaseOnUpdate)
            requestRelease();
        return true;
    }
    void applyRootMotion(const Vector3&, const Quaternion&) override { note("applyRootMotion"); }
    void setPose(const PoseMatrix&, const PoseMatrix&, const CurrentTime&) override { note("setPose"); }
    void getOrientation(Matrix3& axes) const override { axes = Matrix3::identity(); }
    void disable() override { note("disable"); }
    void stopWalking() override { note("stopWalking"); }
    void copyAnimControlTo(AnimControl&) const override {}
    void setAnimRulesMap(const std::string& name) override { note("setAnimRulesMap " + name); }
    bool isMoving() const override { return false; }
    void reset() override { note("reset"); }
    void stop() override { note("stop"); }
    bool stay() override
    {
        note("stay");
        return true;
    }
    // The call is noted even when takesActions makes the answer false.
    bool actionDone(const std::string& action) override
    {
        note("actionDone " + action);
        return takesActions;
    }
    bool go2trajectory(const std::string& waypoint, bool fromModel) override
    {
        note("go2trajectory " + waypoint + (fromModel ? " model" : " script"));
        return true;
    }
    // The two forms give different texts, so a test can tell whether a refresh was asked for.
    float eyeHeight(bool refresh) const override
    {
        note(refresh ? "eyeHeight refresh" : "eyeHeight");
        return 1.5f;
    }
    void clearDirectInput() override { note("clearDirectInput"); }
    // Without eyes the caller's pose is left untouched.
    bool eyeGet(PoseMatrix& pose) override
    {
        if (!hasEyes)
            return false;
        pose = eyes;
        return true;
    }
    bool isCrouch() const override { return crouching; }
    [[nodiscard]] int32_t write(DataStream&) const override { return 0; }
    [[nodiscard]] int32_t read(DataStream&) override { return 0; }

    // Compares whole texts, arguments included: "actionDone open" is counted, while "actionDone"
    // alone would not match it.
    int32_t count(const std::string& call) const
    {
        int32_t n = 0;
        for (const std::string& made : calls)
            n += made == call ? 1 : 0;
        return n;
    }

    // Mutable because const operations such as eyeHeight are noted too.
    mutable std::vector<std::string> calls;
    int32_t updates = 0;
    bool releaseOnUpdate = false;
    bool takesActions = false;
    bool hasEyes = false;
    PoseMatrix eyes;
    bool crouching = false;
    // Where the calls are also noted, to be read after the controller is gone.
    std::vector<std::string>* journal = nullptr;

private:
    // The journal gets its copy first, because the move into calls then empties the text.
    void note(std::string call) const
    {
        if (journal)
            journal->push_back(call);
        calls.push_back(std::move(call));
    }

    int32_t type_;
};

} // namespace kv
