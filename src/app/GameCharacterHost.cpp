/*
 * Gives the character code its view of the game: camera, rigs, held buttons, and the scene
 * services for paths and teleport points. The object installs itself as the character host while
 * it lives and forwards each question to the commands, input core, objects or session it was
 * given, all of which must outlive it.
 */
#include "app/GameCharacterHost.h"

#include "app/GameCommands.h"
#include "app/GameState.h"
#include "character/TeleportPoints.h"
#include "core/session/SaveGame.h"
#include "input/CameraRigs.h"
#include "input/InputCore.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"

namespace kv {

GameCharacterHost::GameCharacterHost(GameCommands& commands, InputCore& input, ObjectRepository& objects,
    SaveGame& session, const GameProcessState& state)
    : commands_(commands), input_(input), objects_(objects), session_(session), state_(state)
{
    (void)setCharacterHost(this);
}

GameCharacterHost::~GameCharacterHost()
{
    // Another host may have been installed since; that one is left in place.
    if (&characterHost() == this)
        (void)setCharacterHost(nullptr);
}

bool GameCharacterHost::animatorLog() const { return (state_.debugFlags & DEBUG_CHARACTER_ANIMATOR_LOG) != 0; }

bool GameCharacterHost::loading() const { return session_.loading(); }

int32_t GameCharacterHost::currentCameraKind() const
{
    const CameraCore* camera = commands_.scene_camera(nullptr);
    return camera ? camera->mode() : -1;
}

int32_t GameCharacterHost::effectiveCameraMode() const { return commands_.frameCameraMode(); }

// Only the rotation is the rig's; the rest of the pose stays identity. Any rig number but
// RIG_FIRST_PERSON reads the third-person rig.
bool GameCharacterHost::rigPose(int32_t rig, PoseMatrix& out) const
{
    const CharacterCameraRig& source = rig == RIG_FIRST_PERSON ? input_.characterRig() : input_.thirdPersonRig();
    out = PoseMatrix::identity();
    out.rotation = source.smoother.matrix;
    return true;
}

// Both rigs are turned to the model's facing, whichever camera is in use.
void GameCharacterHost::restartRigs(const Model& model, const CurrentTime& time)
{
    PoseMatrix facing;
    model.facingPose(facing);
    input_.characterRig().setFromPose(facing, time);
    input_.thirdPersonRig().setFromPose(facing, time);
}

bool GameCharacterHost::buttonHeld(Button button) const
{
    const InputVirtualButton& keys = input_.virtualDevices().keys();
    switch (button) {
    case Button::FORWARD:
        return keys.forwardHeld;
    case Button::BACK:
        return keys.backHeld;
    case Button::LEFT:
        return keys.stepLeftHeld;
    case Button::RIGHT:
        return keys.stepRightHeld;
    }
    return false;
}

Scene* GameCharacterHost::sceneOf(const Model& model) const
{
    const int32_t link = model.sceneIndex();
    // Link 0 means the model is in no scene. The alive check comes before the lookup, so a link to
    // a removed scene gives null.
    return link != 0 && objects_.alive(link) ? objects_.scene(link) : nullptr;
}

// The grid carries the model's name. Without a scene the link is empty.
GameObjectLink GameCharacterHost::createPathObject(Model& model)
{
    Scene* scene = sceneOf(model);
    if (!scene)
        return GameObjectLink {};
    return GameObjectLink::fromObject(scene->createGrid(model.name().c_str()));
}

void GameCharacterHost::deletePathObject(Model& model, GameObjectLink link)
{
    Scene* scene = sceneOf(model);
    GameObject* object = link.object();
    // Does nothing if either the scene or the linked object is gone.
    if (scene && object)
        (void)scene->deleteGrid(object);
}

// The scene's grid search is handed over as a callback that takes the point by reference and so
// can adjust it. Without a scene the offer is dropped.
void GameCharacterHost::offerTeleportPoint(Model& model, const Vector3& position, double time)
{
    Scene* scene = sceneOf(model);
    if (!scene)
        return;
    (void)scene->teleportPoints().insert(position, [scene](Vector3& at) { return scene->findGridNode(at); }, time);
}

} // namespace kv
