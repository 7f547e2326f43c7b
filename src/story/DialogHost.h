// What a running dialog asks of the game beyond its commands: the queue its
// events go to, the clocks, the objects of the current scene its aliases
// stand for, and the poses its look targets name. The story layer sees
// neither scenes nor models; the game implements this.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/time/CurrentTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class DialogCommands;
class ScriptEvent;

class DialogHost {
public:
    virtual ~DialogHost() = default;

    // What runs the commands of the dialog's phrases (and tells the camera
    // mode, what a link names, and hands the camera back).
    virtual DialogCommands& commands() = 0;
    // Queues `event` under `label` for the scripts, called after the frame.
    virtual void postEvent(const char* label, ScriptEvent& event) = 0;
    // The clocks as they stand now, for requests that come between steps.
    virtual CurrentTime currentTime() = 0;

    // Links of the current scene's objects; 0 when there is none. A particle
    // effect is looked for silently; a missing model is reported ("Can't
    // find game object with name [%s]") when `report` is set.
    virtual int32_t findParticle(const std::string& name) = 0;
    virtual int32_t findModel(const std::string& name, bool report) = 0;
    // The interest distance of the model `link`; none when the link does
    // not resolve to a model.
    virtual std::optional<float> interestDistance(int32_t link) = 0;
    // The world pose of the bone `bone` of the entity `object`; false when
    // there is no such entity or bone.
    virtual bool bonePose(const std::string& object, const std::string& bone, PoseMatrix& out) = 0;
};

} // namespace kv
