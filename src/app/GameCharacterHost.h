// What characters ask of the game: the walk log switch, the load in
// progress, the current camera's route and the camera mode, the character
// camera rigs and walking buttons of input, and the scenes' path objects and
// teleport points. Installed for every character at start.
#pragma once

#include "character/CharacterHost.h"

namespace kv {

class GameCommands;
class InputCore;
class ObjectRepository;
class SaveGame;
class Scene;
struct GameProcessState;

class GameCharacterHost final : public CharacterHost {
public:
    GameCharacterHost(GameCommands& commands, InputCore& input, ObjectRepository& objects, SaveGame& session,
        const GameProcessState& state);
    ~GameCharacterHost() override;
    GameCharacterHost(const GameCharacterHost&) = delete;
    GameCharacterHost& operator=(const GameCharacterHost&) = delete;

    bool animatorLog() const override;
    bool loading() const override;
    int32_t currentCameraKind() const override;
    int32_t effectiveCameraMode() const override;
    bool rigPose(int32_t rig, PoseMatrix& out) const override;
    void restartRigs(const Model& model, const CurrentTime& time) override;
    bool buttonHeld(Button button) const override;
    GameObjectLink createPathObject(Model& model) override;
    void deletePathObject(Model& model, GameObjectLink link) override;
    void offerTeleportPoint(Model& model, const Vector3& position, double time) override;

private:
    Scene* sceneOf(const Model& model) const;

    GameCommands& commands_;
    InputCore& input_;
    ObjectRepository& objects_;
    SaveGame& session_;
    const GameProcessState& state_;
};

} // namespace kv
