/*
 * Answers what the cameras ask by passing each question on, either to the scene, held by reference
 * and so present throughout, or to the host, whose pointer may be null and is tested at each use.
 * Nothing found is cached: host services such as the pose sources are fetched again on every call.
 * A missing pose source, waypoint or view array comes back as false or null, which callers must
 * test before using the result.
 */
#include "scene/SceneCameraHost.h"

#include "core/settings/IniConfig.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/CameraKinds.h"
#include "scene/CameraPoseSources.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/Sprite.h"
#include "scene/pose/KvPose.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "scene/waypoint/WaypointDataRef.h"

#include <array>
#include <type_traits>
#include <utility>

namespace kv {

int32_t SceneCameraHost::worldCameraMode() const
{
    return host_ ? host_->worldCameraMode() : 0;
}

const VideoSettings& SceneCameraHost::videoSettings() const
{
    // The result is a reference, so the fallback has to outlive the call; the static is built
    // once, on the first call.
    static const VideoSettings noVideo;
    return host_ ? host_->videoSettings() : noVideo;
}

const IniConfig& SceneCameraHost::gameSettings() const
{
    static const IniConfig noSettings;
    return host_ ? host_->gameSettings() : noSettings;
}

bool SceneCameraHost::cameraSourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime& time)
{
    // The screen camera is settled before the host is looked at, so it works without one. An empty
    // screen name skips the sprite search, and with no sprite the pose is left unwritten.
    if (kind == CK_SCREEN) {
        const std::string screen = scene_.screenName();
        const Sprite* sprite = screen.empty() ? nullptr : scene_.findSprite(screen);
        if (!sprite)
            return false;
        pose = sprite->pose();
        return true;
    }
    CameraPoseSources* sources = host_ ? host_->cameraPoseSources() : nullptr;
    if (!sources)
        return false;
    switch (kind) {
    case CK_POINTER: return sources->pointerControlPose(pose, time);
    case CK_CHARACTER: return sources->characterRigPose(pose, time);
    case CK_FREE: return sources->freeRigPose(pose, time);
    case CK_THIRD_PERSON: return sources->thirdPersonRigPose(pose, time);
    default: return false;
    }
}

void SceneCameraHost::resetCharacterRig(const PoseMatrix& pose, const CurrentTime& time)
{
    CameraPoseSources* sources = host_ ? host_->cameraPoseSources() : nullptr;
    if (!sources)
        return;
    // The rig turns the way the main character faces; without one, the way
    // the camera looks.
    PoseMatrix facing = pose;
    // The world pose goes into the local copy, since the caller's pose is const.
    if (const Model* character = scene_.mainCharacter())
        (void)character->getWorldPose(facing);
    sources->resetCharacterRig(facing, time);
}

void SceneCameraHost::pointerPosition(float& x, float& y) const
{
    // The middle of the screen goes in first, so both outputs hold a value even with no host to
    // overwrite them.
    x = CameraCore::SCREEN_WIDTH * 0.5f;
    y = CameraCore::SCREEN_HEIGHT * 0.5f;
    if (host_)
        host_->pointerPosition(x, y);
}

int32_t SceneCameraHost::testActionAtCursor()
{
    return host_ ? host_->testActionAtCursor() : -1;
}

bool SceneCameraHost::actionItemPoint(uint32_t link, int32_t item, Vector3& point) const
{
    return scene_.actionItemPoint(GameObjectLink(link), item, point);
}

void SceneCameraHost::raiseWorldEvent(int32_t event)
{
    if (host_)
        host_->raiseWorldEvent(event);
}

ScenePVS* SceneCameraHost::visibilityRegistry() { return &scene_.visibility(); }

void SceneCameraHost::setPlayerCamera(bool on, const CurrentTime& time)
{
    if (host_)
        host_->setPlayerCamera(on, time);
}

void SceneCameraHost::handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time)
{
    if (CameraPoseSources* sources = host_ ? host_->cameraPoseSources() : nullptr)
        sources->handPoseToRigs(pose, time);
}

bool SceneCameraHost::findCameraWaypoint(const std::string& name, PoseMatrix& pose)
{
    WaypointDataRef* set = scene_.waypointSet();
    const WaypointDataInstance* waypoints = set ? set->data() : nullptr;
    // Each step hands null on, so a missing set, a set without data and an unknown name all end in
    // the same false, with the pose untouched.
    const KvPose* found = waypoints ? waypoints->find(KVPOSE_CAMERA, name.c_str(), false) : nullptr;
    if (!found)
        return false;
    pose = found->pose;
    return true;
}

bool SceneCameraHost::entityPose(const char* object, const char* bone, PoseMatrix& pose)
{
    return host_ && host_->entityPose(object, bone, pose);
}

StillPictureHost* SceneCameraHost::stillPictures()
{
    return host_ ? host_->stillPictures() : nullptr;
}

// The camera writes the depth-of-field slots of the game's view values.
static_assert(std::tuple_size_v<std::remove_pointer_t<decltype(std::declval<SceneHost&>().skyEffectValues())>> >=
              static_cast<size_t>(DOF_SLOTS));

float* SceneCameraHost::viewValues()
{
    // The caller gets a pointer into the host's own array, not a copy, so its writes land there. A
    // bare float pointer carries no length; the assertion above keeps the depth-of-field slots
    // inside the array.
    std::array<float, 16>* values = host_ ? host_->skyEffectValues() : nullptr;
    return values ? values->data() : nullptr;
}

FocusSubject SceneCameraHost::focusSubject()
{
    FocusSubject subject;
    PoseMatrix target;
    // The order sets the priority: a look target wins over the main character, and with neither
    // the default subject goes back.
    if (scene_.findLookTarget(target, nullptr)) {
        subject.kind = FocusSubject::LOOK_TARGET;
        subject.point = target.origin;
        return subject;
    }
    const Model* character = scene_.mainCharacter();
    if (!character)
        return subject;
    // A hidden character's head is no place to focus on: the focus holds.
    if (!character->drawn()) {
        // The point keeps its default here, so the kind must be checked before the point is used.
        subject.kind = FocusSubject::CHARACTER_UNTRACKED;
        return subject;
    }
    PoseMatrix head;
    character->headPose(head);
    subject.kind = FocusSubject::CHARACTER_HEAD;
    subject.point = head.origin;
    return subject;
}

void SceneCameraHost::applyModelScales()
{
    scene_.applyModelScales();
}

} // namespace kv
