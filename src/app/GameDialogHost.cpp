/*
 * Answers what dialogs ask of the game by passing each request to the commands, scripts or clocks
 * held by reference. Particles and models found by name go back as link words, and
 * interestDistance turns such a word into an object again, so callers hold numbers instead of
 * pointers.
 */
#include "app/GameDialogHost.h"

#include "app/GameCommands.h"
#include "core/object/GameObject.h"
#include "core/script/ScriptEngine.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "scene/Particle.h"

namespace kv {

GameDialogHost::GameDialogHost(GameCommands& commands, ScriptEngine& scripts, const TimeCore& clocks,
    DialogCommandHost& commandHost)
    : commands_(commands), scripts_(scripts), clocks_(clocks), dialogCommands_(commandHost)
{
}

void GameDialogHost::postEvent(const char* label, ScriptEvent& event)
{
    (void)scripts_.postEvent(label, event);
}

CurrentTime GameDialogHost::currentTime()
{
    // Requests from scripts come between steps: the clocks as they stand,
    // their deltas untouched.
    return CurrentTime(clocks_, -1.0);
}

int32_t GameDialogHost::findParticle(const std::string& name)
{
    return static_cast<int32_t>(
        GameObjectLink::fromObject(commands_.scene_findParticle(name.c_str(), false)).word());
}

int32_t GameDialogHost::findModel(const std::string& name, bool report)
{
    return static_cast<int32_t>(GameObjectLink::fromObject(commands_.scene_findObject(name.c_str(), report)).word());
}

std::optional<float> GameDialogHost::interestDistance(int32_t link)
{
    GameObject* const object = GameObjectLink(link).object();
    // The type check is what makes the cast below valid. No object, or one of another kind, gives
    // no value, which differs from a distance of 0.
    if (!object || object->type() != OBJECT_MODEL)
        return std::nullopt;
    return static_cast<const Model*>(object)->look_distance;
}

bool GameDialogHost::bonePose(const std::string& object, const std::string& bone, PoseMatrix& out)
{
    return commands_.get_pose(out, object.c_str(), bone.c_str(), 0);
}

} // namespace kv
