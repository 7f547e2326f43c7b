// A model controller in the slot a model holds it by: the model calls the
// slot by role, the slot calls the controller's operation for that role.
//
//   selection          reset, then stay
//   alignment          reset
//   a sequence starts  disable
//   after a teleport   stopWalking
//   release            stop
//   rules key          setAnimRulesMap
//   action event       actionDone
//   placement changed  eyeHeight (refreshed)
//
// The slot also makes the controller known as the model's `controller` for
// as long as it holds it.
#pragma once

#include "core/time/CurrentTime.h"
#include "model/ModelControllerSlot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class ModelController;

class ControllerSlot final : public ModelControllerSlot {
public:
    ControllerSlot(std::unique_ptr<ModelController> controller, const CurrentTime& now);
    ~ControllerSlot() override;

    ModelController& controller() const { return *controller_; }
    // The controller held by a model's slot; null for a slot of another
    // kind (or none).
    static ModelController* of(ModelControllerSlot* slot);

    void call(std::string role) override;
    void placed(const PoseMatrix& previous) override;
    void updateAt(const CurrentTime& time) override;
    bool releaseRequested() const override;
    bool isMoving() const override;
    bool isRun() const override;
    bool eyeGet(PoseMatrix& pose) override;
    bool follow2model(const std::string& target, float speed, float distance) override;
    bool stay() override;
    bool go2waypoint(const std::string& waypoint) override;
    void release() override;
    void setRulesKey(std::string key) override;
    bool actionEvent(const std::string& value) override;
    std::string getState(const std::string& attribute) const override;
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

private:
    std::unique_ptr<ModelController> controller_;
    // The last frame's time, for the roles that come without one.
    CurrentTime time_;
};

} // namespace kv
