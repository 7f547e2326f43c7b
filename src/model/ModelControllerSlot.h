// The controller a model holds, as models see it until characters walk: its
// type, the calls the model made on it (in order, for whoever checks the
// model's behaviour) and a fixed saved record.
#pragma once

#include "model/ModelFlags.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;

class ModelControllerSlot {
public:
    static constexpr int32_t RECORD_BYTES = 8;

    explicit ModelControllerSlot(ModelControllerType type) : type_(type) {}
    // Types 1 to 3 can be made.
    static bool creatable(int32_t type) { return type >= 1 && type <= 3; }

    ModelControllerType type() const { return type_; }
    // A call by its role ("release", "placement changed", "stay", ...).
    void call(std::string role) { calls_.push_back(std::move(role)); }
    const std::vector<std::string>& calls() const { return calls_; }

    // The frame's calls. The per-step update is counted, not listed: it
    // comes every step for the model's whole life.
    void update() { ++updates_; }
    int32_t updates() const { return updates_; }
    // Walking after another model: it walks until told to stay. It takes the
    // target (the call is listed with the target's name and distance) while
    // it can; a controller told to refuse does not (false).
    bool isMoving() const { return moving_; }
    bool follow2model(const std::string& target, float speed, float distance);
    void stay()
    {
        moving_ = false;
        call("stay");
    }
    bool refuseFollow = false;

    // The key of the animation rules it picks its movement by: the model's
    // resource name, with "&" and its parent's when the model follows
    // another model.
    void setRulesKey(std::string key)
    {
        call("rules key " + key);
        rulesKey_ = std::move(key);
    }
    const std::string& rulesKey() const { return rulesKey_; }
    // An "action" event of the model's animation; true when the controller
    // takes it as its own (then no script hears of it). A controller that
    // walks nowhere takes none unless told to.
    bool actionEvent(const std::string& value)
    {
        call("action " + value);
        return takesActions;
    }
    bool takesActions = false;

    // The record: the type again and a reserved word. A record of another
    // type is refused (-1).
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

private:
    ModelControllerType type_;
    std::vector<std::string> calls_;
    int32_t updates_ = 0;
    bool moving_ = false;
    std::string rulesKey_;
};

} // namespace kv
