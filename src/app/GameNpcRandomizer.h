// The game's random background characters: the engine-wide chooser with the
// global script variables and the current scene behind it, and the default
// animation of a character model over the packages' animation names.
#pragma once

#include "scene/npc/NpcRandomizer.h"
#include "scene/npc/NpcRandomizerHost.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class GameCommands;
class VariablesCore;

class GameNpcRandomizer final : private NpcRandomizerHost {
public:
    // `animationNames` lists the packages' animation files (false when the
    // list cannot be made).
    GameNpcRandomizer(GameCommands& commands, VariablesCore& variables,
        std::function<bool(std::vector<std::string>&)> animationNames)
        : commands_(commands), variables_(variables), animationNames_(std::move(animationNames)), randomizer_(*this)
    {
    }
    GameNpcRandomizer(const GameNpcRandomizer&) = delete;
    GameNpcRandomizer& operator=(const GameNpcRandomizer&) = delete;

    NpcRandomizer& randomizer() { return randomizer_; }
    // A candidate for a new character of `group` at `pose` in the current
    // scene; valid until the next draw. Null when the group has none.
    NpcCandidate* chooseNpcRandomization(const std::string& group, const PoseMatrix& pose)
    {
        return randomizer_.chooseNpcRandomization(group, pose);
    }
    // The body and face texts of an entry of `group` in `scene`'s table that
    // fits the model data `modelName` and its texture set; false when none
    // fits. The table is the one of the scene the model stands in, which
    // need not be the current scene while it is pushed.
    bool crowdSequences(Scene& scene, const std::string& group, const std::string& modelName,
        int32_t textureSet, std::string& body, std::string& face);
    // The default body or face animation of the character model `name`
    // (without "chr_"); `out` stays when nothing fits or the names cannot be
    // listed.
    void defaultCharacterAnimation(const std::string& name, std::string& out, bool face);

private:
    ScriptVariable* globalVariables() override;
    Scene* currentScene() override;
    bool isRandomCharacter(const Model& model) override;
    int32_t textureSetOf(const Model& model) override;

    GameCommands& commands_;
    VariablesCore& variables_;
    std::function<bool(std::vector<std::string>&)> animationNames_;
    NpcRandomizer randomizer_;
    // The scene whose table a pick reads while it runs; the current scene
    // otherwise.
    Scene* pickScene_ = nullptr;
};

} // namespace kv
