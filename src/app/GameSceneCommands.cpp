// The commands on the current scene that scripts reach through the world:
// the main character, waypoints and aims, the object lists, linked models
// and the poses of named entities. Each refuses, logged, without a scene.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "core/session/SaveGame.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "character/ModelController.h"
#include "input/InputCore.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Sprite.h"
#include "scene/Scene.h"
#include "story/Dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// The first three kinds have lists in scene_objectList. Waypoints have none and are known only to
// enumObjFind.
constexpr int32_t KIND_PARTICLE = 0;
constexpr int32_t KIND_MODEL = 1;
constexpr int32_t KIND_SPRITE = 11;
constexpr int32_t KIND_WAYPOINT = 14;

// get_pose flags.
constexpr int32_t POSE_MARK_READ = 0x2;
// Without this flag a missing bone is a logged failure. With it, get_pose logs nothing and takes
// the object's own pose instead, unless POSE_NO_FALLBACK is set too.
constexpr int32_t POSE_BONE_OPTIONAL = 0x4;
// Lets the bone in an "entity:bone" name win over the bone argument; otherwise a non-empty
// argument wins.
constexpr int32_t POSE_ENTITY_BONE_WINS = 0x8;
// Has an effect only together with POSE_BONE_OPTIONAL, since without that flag a missing bone has
// already ended the call.
constexpr int32_t POSE_NO_FALLBACK = 0x10;

// Must stay in lower case, because get_pose compares it with a name it has already lowered.
constexpr const char* CAMERA_ENTITY = "%camera%";

// At most 127 characters, as the name buffers hold.
std::string lowerCase(std::string text)
{
    // The cast to unsigned char is needed: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can give.
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

Scene* GameCommands::currentScene()
{
    const int32_t link = cores_.session.currentSceneLink();
    // The link is tested for life before it is resolved, so a link that outlived its scene gives
    // null here, just as link 0 does.
    return link != 0 && cores_.objects.alive(link) ? cores_.objects.scene(link) : nullptr;
}

bool GameCommands::scene_setMainCharacter(Model* model)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set main character: load scene first");
    // The role passes from the previous main character, then the controls
    // follow the new one.
    (void)onMainCharacterSelected();
    // Has to stay between the two calls. Both ask the scene for its main character, so the one
    // before sees the old model and the one after sees the new one. With a null model the second
    // finds nobody and returns true.
    scene->setMainCharacter(model);
    return alignControlToMainCharacter(CurrentTime(cores_.clocks, -1.0));
}

bool GameCommands::setMainCharacter(const char* name)
{
    Model* model = scene_findObject(name, true);
    // An unknown name is refused here, so a misspelt one leaves the present main character in
    // place instead of clearing the role.
    if (!model)
        return logger().error("Can't set main character to object [%s]: Object NOT found", boundedName(name).c_str());
    return scene_setMainCharacter(model);
}

Model* GameCommands::scene_getMainCharacter()
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't get main character: load scene first");
        return nullptr;
    }
    return scene->mainCharacter();
}

ModelController* GameCommands::scene_getMainController()
{
    Model* model = scene_getMainCharacter();
    return model ? model->controller : nullptr;
}

bool GameCommands::onMainCharacterSelected()
{
    // Acts on whoever holds the role at the time of the call; having nobody is a success, as when
    // a scene gets its first main character.
    Model* model = scene_getMainCharacter();
    if (!model)
        return true;
    logger().info("Select main character [%s]", model->name().c_str());
    // The controller starts afresh and stands where the model is.
    if (model->controller) {
        model->controller->reset();
        (void)model->controller->stay();
    }
    return true;
}

bool GameCommands::alignControlToMainCharacter(const CurrentTime& time)
{
    Model* model = scene_getMainCharacter();
    if (!model)
        return true;
    model->setMainCharacter(true);
    PoseMatrix facing;
    model->getWorldPose(facing);
    cores_.input.resetCameras(time);
    // Done before the controller is tested, so the camera rig already stands at the model even
    // when the call then fails for want of a controller.
    resetCharacterCameraRig(facing, time);
    if (!model->controller)
        return logger().error("Main character without controller: Attach conroller first");
    model->controller->reset();
    // Repeated with the pose read above, so that the rig's last setting comes after the
    // controller's reset.
    resetCharacterCameraRig(facing, time);
    return true;
}

Model* GameCommands::scene_findObject(const char* name, bool report)
{
    Scene* scene = currentScene();
    Model* model = scene ? scene->findModel(boundedName(name)) : nullptr;
    // Having no scene is reported with the same message as an unknown name. Callers with another
    // way to go on, such as get_pose, pass false to keep the log quiet.
    if (!model && report)
        logger().error("Can't find game object with name [%s]", boundedName(name).c_str());
    return model;
}

KvPose* GameCommands::scene_findWaypointIndex(const char* name)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search waypoints: Create scene first");
        return nullptr;
    }
    return scene->findWaypoint(boundedName(name).c_str());
}

KvPose* GameCommands::scene_findWaypoint(int32_t kind, const char* name)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search waypoints: Create scene first");
        return nullptr;
    }
    return scene->findWaypointOfKind(kind, boundedName(name).c_str());
}

KvPose* GameCommands::scene_nearestWaypoint(const char* name, const Vector3& position)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search nearest waypoints: Create scene first");
        return nullptr;
    }
    return scene->findNearestWaypoint(boundedName(name).c_str(), position);
}

bool GameCommands::catchAim(const char* name)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't update current scene aim point: load scene first");
    return scene->catchAim(boundedName(name));
}

bool GameCommands::catchGroundAim(const char* name)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't update current scene aim point: load scene first");
    return scene->catchGroundAim(boundedName(name));
}

bool GameCommands::moveAim(const char* name, const char* target, const char* source)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't move current scene aim point: load scene first");
    return scene->alignAim(boundedName(name), boundedName(target), boundedName(source));
}

bool GameCommands::alignAim(const char* name, const char* target)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't align current scene aim point: load scene first");
    return scene->alignAim(boundedName(name), boundedName(target), "");
}

bool GameCommands::link_objects(const char* model, const char* master, const char* bone)
{
    Model* slave = scene_findObject(model, true);
    if (!slave)
        return logger().error("Failed attach model [%s] to [%s->%s]", boundedName(model).c_str(), boundedName(master).c_str(),
            boundedName(bone).c_str());
    // The master is looked up quietly and may be null. Its name goes along in either case, so
    // link_object can tell which master was meant.
    return slave->link_object(scene_findObject(master, false), boundedName(master), boundedName(bone));
}

bool GameCommands::unlink_object(const char* model)
{
    Model* slave = scene_findObject(model, true);
    if (!slave)
        return logger().error("Failed deattach model [%s]", boundedName(model).c_str());
    return slave->unlink();
}

namespace {

// The scene's main dialog; every dialog object is a Dialog.
Dialog* mainDialogOf(const Scene* scene)
{
    GameObject* dialog = scene ? scene->mainDialog() : nullptr;
    return dialog ? static_cast<Dialog*>(dialog) : nullptr;
}

} // namespace

bool GameCommands::scene_isDialogActive()
{
    const Dialog* dialog = mainDialogOf(currentScene());
    return dialog && dialog->isPlaying();
}

std::string GameCommands::scene_dialogName(int32_t index)
{
    // Failures come back as fixed texts, not as an empty string, so a caller must not take every
    // result for a dialog's name. Valid indices run from 0 to dialogCount() - 1, and a slot in
    // that range may still be null.
    Scene* scene = currentScene();
    if (!scene)
        return "NULL SCENE PTR";
    if (index < 0 || index >= scene->dialogCount())
        return "INVALID DIALOG INDEX";
    const GameObject* dialog = scene->dialogAt(index);
    return dialog ? dialog->name() : "NULL DIALOG PTR";
}

bool GameCommands::scene_chooseLookTarget(PoseMatrix& pose, const Model* looker)
{
    Scene* scene = currentScene();
    return scene && scene->findLookTarget(pose, looker);
}

TimerCore* GameCommands::scene_timers()
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't get timers interface: Create scene first");
        return nullptr;
    }
    return &scene->timers();
}

int32_t GameCommands::scene_lookObject(const char* name)
{
    // Returns link 0 when the scene has no main dialog, or when there is no scene. get_pose turns
    // the result into an object through GameObjectLink.
    Dialog* dialog = mainDialogOf(currentScene());
    return dialog ? dialog->findOrAddAlias(boundedName(name), false) : 0;
}

bool GameCommands::testObjectAim(const char* name)
{
    // "Door" becomes "aim_door", and a null name becomes just "aim_".
    std::string aim = std::string("aim_") + (name ? name : "");
    for (char& c : aim)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Only the existence of such a waypoint counts, so the origin serves as an arbitrary position
    // to measure from.
    return scene_nearestWaypoint(aim.c_str(), {0.0f, 0.0f, 0.0f}) != nullptr;
}

std::optional<std::vector<std::string>> GameCommands::scene_objectList(int32_t kind)
{
    // An empty optional means no scene or a kind without a list, while an empty vector means a
    // known kind with no objects. Null slots are left out, so positions here can differ from the
    // scene's own: with slots A, null, B, the object B has index 1.
    Scene* scene = currentScene();
    if (!scene)
        return std::nullopt;
    std::vector<std::string> names;
    switch (kind) {
    case KIND_PARTICLE:
        for (int32_t i = 0; i < scene->particleCount(); ++i)
            if (const GameObject* particle = scene->particleAt(i))
                names.push_back(particle->name());
        return names;
    case KIND_MODEL:
        for (int32_t i = 0; i < scene->modelCount(); ++i)
            if (const GameObject* model = scene->modelAt(i))
                names.push_back(model->name());
        return names;
    case KIND_SPRITE:
        for (int32_t i = 0; i < scene->spriteCount(); ++i)
            if (const GameObject* sprite = scene->spriteAt(i))
                names.push_back(sprite->name());
        return names;
    default:
        return std::nullopt;
    }
}

int32_t GameCommands::enumObjCount(int32_t kind)
{
    // The list is built anew on each call. A script that counts and then asks by index gets
    // consistent answers only while the scene's objects stay the same.
    const auto list = scene_objectList(kind);
    return list ? static_cast<int32_t>(list->size()) : 0;
}

std::string GameCommands::enumObjName(int32_t kind, int32_t index)
{
    const auto list = scene_objectList(kind);
    if (!list) {
        logger().error("Can't enum  obj name for index [%i]", index);
        return "INVALID";
    }
    if (index < 0 || index >= static_cast<int32_t>(list->size())) {
        logger().error("Can't enum  obj name for index [%i]: INDEX IS INVALID", index);
        return "INVALID";
    }
    const std::string& name = (*list)[static_cast<size_t>(index)];
    // An unnamed object gives "NULL", which sets it apart from the "INVALID" of a bad kind or
    // index.
    return name.empty() ? "NULL" : name;
}

int32_t GameCommands::enumObjFind(const char* name, int32_t kind)
{
    const std::string wanted = lowerCase(boundedName(name));
    // For waypoints the answer is only found or not found: 0 is no index here, and enumObjName
    // does not accept this kind.
    if (kind == KIND_WAYPOINT) {
        Scene* scene = currentScene();
        return scene && scene->findWaypoint(wanted.c_str()) ? 0 : -1;
    }
    const auto list = scene_objectList(kind);
    if (!list)
        return -1;
    // The wanted name was lowered above, while the list's names are compared as they are stored.
    // In a list of "a" and "b", asking for "B" gives 1.
    const auto found = std::find(list->begin(), list->end(), wanted);
    return found == list->end() ? -1 : static_cast<int32_t>(found - list->begin());
}

bool GameCommands::cameraEntityPose(const char* object, const char* bone, PoseMatrix& pose)
{
    // With these two flags a missing bone gives a quiet false, so the camera is never given the
    // pose of the whole object in place of the bone's.
    return get_pose(pose, object, bone, POSE_BONE_OPTIONAL | POSE_NO_FALLBACK);
}

bool GameCommands::get_pose(PoseMatrix& out, const char* entity, const char* bone, int32_t flags)
{
    // The name is tried as the camera, then as an object, then as a waypoint, so an object hides a
    // waypoint of the same name.
    std::string name = lowerCase(boundedName(entity));
    if (name == CAMERA_ENTITY) {
        Scene* scene = currentScene();
        // While a saved game loads, the camera counts as absent, and the call fails without a log
        // entry.
        const RenderCamera* camera = scene && !cores_.session.loading() ? scene->currentCamera() : nullptr;
        if (!camera)
            return false;
        out = camera->pose;
        return true;
    }
    if (name.empty())
        return logger().error("Can't map entity pose [%s]", name.c_str());
    std::string entityBone;
    // Split at the first colon: "Guard:Head" was lowered above and gives the object "guard" and
    // the bone "head". The camera test came earlier, so a name with a bone part is never taken for
    // the camera.
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
        entityBone = name.substr(colon + 1);
        name.resize(colon);
    }
    // While the main dialog runs, names are its aliases, which may stand
    // for particle effects too.
    GameObject* object = scene_isDialogActive() ? GameObjectLink(scene_lookObject(name.c_str())).object()
                                                : scene_findObject(name.c_str(), false);
    if (object) {
        // The type test guards the cast, because an object found through a dialog alias need not
        // be a model.
        if ((flags & POSE_MARK_READ) != 0 && object->type() == OBJECT_MODEL)
            static_cast<Model*>(object)->flagsEx |= ModelFlagEx::POSE_REQUESTED;
        std::string boneName = boundedName(bone);
        // For "guard:head" with the argument "hand", flags 0 choose "hand" and
        // POSE_ENTITY_BONE_WINS chooses "head". Without an argument it is "head" either way. The
        // argument keeps its case, while the bone in the name has been lowered.
        if (boneName.empty() || ((flags & POSE_ENTITY_BONE_WINS) != 0 && !entityBone.empty()))
            boneName = entityBone.empty() ? boneName : entityBone;
        if (!boneName.empty()) {
            const int32_t index = object->findBone(boneName);
            // A bone that exists but yields no pose is treated below like one that was not found.
            if (index >= 0 && object->getBoneWorldPose(out, index)) {
                // The bone's up axis becomes the pose's forward axis.
                const Vector3 second = out.rotation.row[1];
                // The old row 1 was copied first because this line overwrites it. Rows (0,1,0) and
                // (0,0,1) become (0,0,-1) and (0,1,0), a quarter turn about row 0; the minus sign
                // keeps the handedness. Only bone poses are turned, while object and waypoint
                // poses go out as they are.
                out.rotation.row[1] = out.rotation.row[2] * -1.0f;
                out.rotation.row[2] = second;
                return true;
            }
            if ((flags & POSE_BONE_OPTIONAL) == 0)
                return logger().error("get_pose: Can't find bone [%s] in model [%s]", boneName.c_str(),
                    object->name().c_str());
            if ((flags & POSE_NO_FALLBACK) != 0)
                return false;
        }
        // Reached when no bone was asked for, or when an optional one was missing and falling back
        // is allowed.
        object->getWorldPose(out);
        return true;
    }
    // A waypoint has no bones, so any bone asked for is ignored here and does not make the call
    // fail.
    if (const KvPose* waypoint = scene_findWaypointIndex(name.c_str())) {
        out = waypoint->pose;
        return true;
    }
    return logger().error("Can't find object or waypoint position with name [%s]", name.c_str());
}

float GameCommands::distance2object(const char* first, const char* second)
{
    PoseMatrix a;
    PoseMatrix b;
    if (!get_pose(a, first, nullptr, 0)) {
        logger().scriptError("Invalid arg1 [%s]: enter correct value", boundedName(first).c_str());
        // A name that can't be resolved is logged and counts as the origin, so the script still
        // gets a number. With the first object at (3,4,0) and an unknown second name, the result
        // is 5.
        a = PoseMatrix::identity();
    }
    if (!get_pose(b, second, nullptr, 0)) {
        logger().scriptError("Invalid arg2 [%s]: enter correct value", boundedName(second).c_str());
        b = PoseMatrix::identity();
    }
    const Vector3 d = a.origin - b.origin;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace kv
