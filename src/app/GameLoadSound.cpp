// The loading factory of sounds: a saved sound comes back as a sound of the
// effect channel's source of its name. Until the sound core makes sounds of
// saved records, the sound is a stand-in; this function is the one place
// the sound core's own loading takes over.
#include "app/GameCore.h"

#include "app/LoadingStandIns.h"
#include "core/log/Logger.h"

namespace kv {

std::unique_ptr<GameObject> GameCore::loadSound(const std::string& name, int32_t subtype, int32_t sceneIndex)
{
    std::unique_ptr<GameObject> sound = loadingStandIns_->create(OBJECT_SOUND, name, subtype, sceneIndex);
    if (!sound)
        logger().systemError("Can't create new sound instance [%s] for loading. Create dummy", name.c_str());
    return sound;
}

} // namespace kv
