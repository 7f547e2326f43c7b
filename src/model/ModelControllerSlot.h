// The controller a model holds, as models see it: the roles the model calls
// on it (placement, sequences, walking, the rules key, action events, the
// saved record). The model calls it by role and never knows what kind of
// controller stands behind; the application makes them through the factory
// hook of ModelControllerFactory.h.
//
// This base is also the plain controller: each role it does not implement is
// recorded (in order, for whoever checks the model's behaviour), and its
// record is the type again and a reserved word. Kinds that walk override the
// roles they honour.
#pragma once

#include "model/ModelFlags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class DataStream;
class Model;
struct PoseMatrix;

class ModelControllerSlot {
public:
    static constexpr int32_t RECORD_BYTES = 8;

    explicit ModelControllerSlot(ModelControllerType type, Model* model = nullptr);
    virtual ~ModelControllerSlot();
    ModelControllerSlot(const ModelControllerSlot&) = delete;
    ModelControllerSlot& operator=(const ModelControllerSlot&) = delete;

    // Types 1 to 3 can be made.
    static bool creatable(int32_t type) { return type >= 1 && type <= 3; }

    ModelControllerType type() const { return type_; }
    // The number scripts hold a controller by: never used twice in a run, so
    // a script's reference to a deleted controller finds nothing (not a
    // newer controller at the same address).
    uint64_t serial() const { return serial_; }
    // The live controller of that number; null once it is deleted.
    static ModelControllerSlot* bySerial(uint64_t serial);
    // The model it moves; null for a controller made without one.
    Model* model() const { return model_; }

    // A role without a result of its own ("placement changed", "push", ...).
    virtual void call(std::string role) { calls_.push_back(std::move(role)); }
    // The model was placed: it has taken its new pose and stood at
    // `previous` before. The plain controller records "set pose".
    virtual void placed(const PoseMatrix& previous)
    {
        (void)previous;
        call("set pose");
    }
    const std::vector<std::string>& calls() const { return calls_; }

    // The frame's step. Counted, not listed: it comes every step for the
    // model's whole life.
    virtual void update() { ++updates_; }
    // The frame's step with the frame's time; the plain controller counts it.
    virtual void updateAt(const CurrentTime&) { update(); }
    int32_t updates() const { return updates_; }
    // Whether the controller asked, during its own update, to be let go of:
    // the model releases it once that update has returned.
    virtual bool releaseRequested() const { return false; }
    // Whether it walks towards a target.
    virtual bool isMoving() const { return moving_; }
    virtual bool isRun() const { return false; }
    // Where its eyes are; the plain controller has none.
    virtual bool eyeGet(PoseMatrix&) { return false; }
    // Walking after another model until told to stay. The plain controller
    // takes the target (listed with the target's name and distance) unless
    // told to refuse (false).
    virtual bool follow2model(const std::string& target, float speed, float distance);
    virtual bool stay()
    {
        moving_ = false;
        call("stay");
        return true;
    }
    // Walking to the waypoint of that name.
    virtual bool go2waypoint(const std::string& waypoint)
    {
        call("go2waypoint " + waypoint);
        return true;
    }
    // The model lets go of it (it is deleted next).
    virtual void release() { call("release"); }
    bool refuseFollow = false;

    // The key of the animation rules it picks its movement by: the model's
    // resource name, with "&" and its parent's when the model follows
    // another model.
    virtual void setRulesKey(std::string key)
    {
        call("rules key " + key);
        rulesKey_ = std::move(key);
    }
    const std::string& rulesKey() const { return rulesKey_; }
    // An "action" event of the model's animation; true when the controller
    // takes it as its own (then no script hears of it). A controller that
    // walks nowhere takes none unless told to.
    virtual bool actionEvent(const std::string& value)
    {
        call("action " + value);
        return takesActions;
    }
    bool takesActions = false;

    // The name of the current value of a state attribute ("stance",
    // "movement", ...). The plain controller has none: logged, "".
    virtual std::string getState(const std::string& attribute) const;

    // The record: the type again and a reserved word. A record of another
    // type is refused (-1).
    [[nodiscard]] virtual int32_t write(DataStream& out) const;
    [[nodiscard]] virtual int32_t read(DataStream& in);

private:
    ModelControllerType type_;
    Model* model_;
    uint64_t serial_;
    std::vector<std::string> calls_;
    int32_t updates_ = 0;
    bool moving_ = false;
    std::string rulesKey_;
};

} // namespace kv
