#include "app/GameCore.h"

#include "app/GameParts.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/variables/GameTitle.h"
#include "platform/registry/Registry.h"

namespace kv {
namespace {

struct DebugKey {
    const char* key;
    uint32_t bit;
};

// In the order they are read.
constexpr DebugKey DEBUG_KEYS[] = {
    {"input_log", DEBUG_INPUT_LOG},
    {"resource_log", DEBUG_RESOURCE_LOG},
    {"script_call_log", DEBUG_SCRIPT_CALL},
    {"quest_log", DEBUG_QUEST_LOG},
    {"enable_script_msg", DEBUG_SCRIPT_MSG},
    {"enable_script_debug_msg", DEBUG_SCRIPT_DEBUG_MSG},
    {"enable_script_log_msg", DEBUG_SCRIPT_LOG_MSG},
    {"character_animator_log", DEBUG_CHARACTER_ANIMATOR_LOG},
    {"triggers_log", DEBUG_TRIGGERS_LOG},
    {"camera_log", DEBUG_CAMERA_LOG},
    {"actions_log", DEBUG_ACTIONS_LOG},
    {"controller_log", DEBUG_CONTROLLER_LOG},
    {"physics_log", DEBUG_PHYSICS_LOG},
    {"sound_log", DEBUG_SOUND_LOG},
    {"animation_event", DEBUG_ANIMATION_EVENT},
};

} // namespace

GameCore::GameCore(GameParts& parts) : parts_(parts), state_(parts.state()), environment_(parts.environment())
{
    parts_.setGameStateHandler([this](int32_t state) { setState(state); });
}

GameCore::~GameCore()
{
    parts_.setGameStateHandler(nullptr);
}

void GameCore::readDebugFlags()
{
    state_.debugFlags = 0;
    for (const DebugKey& entry : DEBUG_KEYS) {
        if (readBoolSetting(parts_.settings(), "debug", entry.key, false)) {
            state_.debugFlags |= entry.bit;
            logger().info("Enabled flag [%s] %s.", entry.key, "debug");
        } else {
            state_.debugFlags &= ~entry.bit;
        }
    }
}

void GameCore::readLanguage()
{
    const std::string registryKey = readTextSetting(parts_.settings(), "game", "reglang", "");
    if (!registryKey.empty() && environment_.registry) {
        if (const auto language = environment_.registry->readString(registryKey, "lang")) {
            parts_.paths().set(PATH_LANGUAGE, *language);
            logger().systemInfo("Detected language selection from registry [%s]", language->c_str());
        }
    }
    const std::string debugLanguage = readTextSetting(parts_.settings(), "game", "debug_lang", "");
    if (!debugLanguage.empty()) {
        parts_.paths().set(PATH_DEBUG_LANGUAGE, debugLanguage);
        logger().systemInfo("Detected debug language selection in configuration file [%s]", debugLanguage.c_str());
    }
    const std::string language = readTextSetting(parts_.settings(), "game", "lang", "");
    if (!language.empty()) {
        parts_.paths().set(PATH_LANGUAGE, language);
        logger().systemInfo("Detected language selection in configuration file [%s]", language.c_str());
    }
    parts_.session().setGameId(readTextSetting(parts_.settings(), "game", "id", "undefined"));
}

void GameCore::setGameTitle()
{
    kv::setGameTitle(parts_.variables(), parts_.paths());
}

} // namespace kv
