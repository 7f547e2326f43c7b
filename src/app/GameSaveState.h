// The whole game state inside a saved game, in its fixed order: state flags,
// camera mask, session, quests, script state, input, clocks, persistent
// globals, an empty block and the live objects.
#pragma once

#include "app/GameState.h"

#include <cstdint>

namespace kv {

class DataStream;
class GameObjectFactory;
class InputCore;
class ObjectRepository;
class QuestLogic;
class RenderCore;
class ResourceDB;
class SaveGame;
class ScriptEngine;
class TimeCore;
class VariablesCore;

struct GameSaveCores {
    SaveGame& session;
    QuestLogic& quests;
    ScriptEngine& scripts;
    InputCore& input;
    TimeCore& clocks;
    VariablesCore& variables;
    ResourceDB& resources;
    ObjectRepository& objects;
    RenderCore& render;
    // Makes each saved object of its kind.
    GameObjectFactory& factory;
};

class GameSaveState {
public:
    GameSaveState(const GameSaveCores& cores, GameProcessState& state) : cores_(cores), state_(state) {}

    // Bytes moved, or the first negative result. load_all leaves the camera
    // in Stillframe mode when it fails.
    [[nodiscard]] int32_t save_all(DataStream& out);
    [[nodiscard]] int32_t load_all(DataStream& in);

private:
    GameSaveCores cores_;
    GameProcessState& state_;
};

} // namespace kv
