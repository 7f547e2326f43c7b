// The sounds as game objects: the loading factory, by which a saved sound
// comes back as a sound of the effect channel's source of its name, and
// moving a sound to a waypoint. Until the sound core's sounds are game
// objects, a saved sound is a stand-in that has no place of its own; these
// two functions are the one place the sound core takes over.
#include "app/GameCore.h"

#include "app/LoadingStandIns.h"
#include "core/debug/StandInTrace.h"
#include "core/log/Logger.h"

namespace kv {

std::unique_ptr<GameObject> GameCore::loadSound(const std::string& name, int32_t subtype, int32_t sceneIndex)
{
    std::unique_ptr<GameObject> sound = loadingStandIns_->create(OBJECT_SOUND, name, subtype, sceneIndex);
    if (!sound)
        logger().systemError("Can't create new sound instance [%s] for loading. Create dummy", name.c_str());
    return sound;
}

bool GameCore::teleportSound(GameObject&, const char*)
{
    traceStandIn("sound: teleport");
    return false;
}

} // namespace kv
