// The camera's life, its placement and its per-frame update.
#include "scene/CameraCore.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"
#include "scene/pvs/ScenePVS.h"

#include <cmath>
#include <numbers>

namespace kv {

namespace {

// At x = -20 looking towards +x.
constexpr PoseMatrix CAMERA_START_POSE{Matrix3{{Vector3{0.0f, 0.0f, 1.0f}, Vector3{0.0f, 1.0f, 0.0f},
                                                Vector3{-1.0f, 0.0f, 0.0f}}},
    Vector3{-20.0f, 0.0f, 0.0f}};
constexpr float DEFAULT_SPHERE_RADIUS = 0.2f;
constexpr float DEFAULT_NEAR_BOX_LENGTH = 1.8f;
constexpr float DEFAULT_NEAR_BOX_WIDTH = 0.6f;
// The near box starts this far beyond its width in front of the camera.
constexpr float NEAR_BOX_GAP = 0.2f;

} // namespace

CameraCore::CameraCore(CameraHost* host, const std::string& name, const CurrentTime& time)
    : host_(host), name_(name.substr(0, NAME_CAPACITY))
{
    render_.kind = mode_;
    readFocusSettings();
    (void)reset(time);
    setPose(CAMERA_START_POSE, time);
}

bool CameraCore::reset(const CurrentTime& time)
{
    actionLayer_ = -1;
    shownSpot_ = 0;
    spot_ = 0;
    (void)setFov(time, -1.0f);
    nearBoxWidth_ = DEFAULT_NEAR_BOX_WIDTH;
    nearBoxLength_ = DEFAULT_NEAR_BOX_LENGTH;
    placeNearBox(pose_, DEFAULT_NEAR_BOX_LENGTH, DEFAULT_NEAR_BOX_WIDTH);
    sphereRadius_ = DEFAULT_SPHERE_RADIUS;
    fitVisibility();
    return true;
}

void CameraCore::restart(bool resetRig, const CurrentTime& time)
{
    if (host_)
        host_->applyModelScales();
    if (resetRig && host_)
        host_->resetCharacterRig(pose_, time);
    (void)setFov(time, -1.0f);
    syncMode();
    autoCamera_.restart();
    readFocusSettings();
    focus_.restart();
}

void CameraCore::readFocusSettings()
{
    focusSettings_ = host_ ? readDepthOfFieldSettings(host_->gameSettings()) : DepthOfFieldSettings{};
}

void CameraCore::trackFocus(const CurrentTime& time)
{
    if (!host_)
        return;
    // The focus is only worth its look-ups while the depth pass reads it.
    const VideoSettings& video = host_->videoSettings();
    if (video.pp_depth != 1 || video.details == 0)
        return;
    float* values = host_->viewValues();
    if (!values)
        return;
    // The character cameras keep a fixed focus: no look target is sought.
    const int32_t kind = resolvedKind();
    const bool fixedFocus = kind == CK_CHARACTER || kind == CK_THIRD_PERSON;
    (void)focus_.track(values, kind, pose_, fixedFocus ? FocusSubject{} : host_->focusSubject(), zoom_,
                       focusSettings_, time.world.time);
}

int32_t CameraCore::modeKind() const
{
    return host_ ? cameraKindOfMode(host_->worldCameraMode()) : CK_FOLLOW_MODE;
}

void CameraCore::syncMode()
{
    const int32_t kind = modeKind();
    if (kind == lastKind_)
        return;
    // Under a still frame (or in the editor) the camera goes on as before,
    // unless a script was placing it.
    if (kind == CK_STILL && lastKind_ != CK_SCRIPTED)
        mode_ = lastKind_;
    else
        mode_ = CK_FOLLOW_MODE;
    lastKind_ = kind;
    render_.kind = mode_;
}

int32_t CameraCore::resolvedKind() const
{
    return mode_ == CK_FOLLOW_MODE ? modeKind() : mode_;
}

bool CameraCore::pop(const CurrentTime& time)
{
    blender_.stop(time);
    return true;
}

void CameraCore::dropWords()
{
    blender_.clear();
}

bool CameraCore::playCommands(CameraStack&& stack, const CurrentTime& time)
{
    if (stack.empty())
        return false;
    const std::vector<CameraCommand> words = stack.release();
    return blender_.play(words, time);
}

bool CameraCore::sourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime& time)
{
    if (!host_)
        return false;
    switch (kind) {
    case CK_POINTER:
    case CK_CHARACTER:
    case CK_FREE:
    case CK_SCREEN:
    case CK_THIRD_PERSON: return host_->cameraSourcePose(kind, pose, time);
    case CK_AUTO: return host_->cameraSourcePose(CK_POINTER, pose, time);
    default: return false;
    }
}

void CameraCore::setPose(const PoseMatrix& pose, const CurrentTime& time)
{
    float wanted = -1.0f;
    if (zoom_ > 0.0f) {
        const double half = static_cast<double>(defaultFov()) * 0.5 * std::numbers::pi / 180.0;
        wanted = static_cast<float>(2.0 * std::atan(std::tan(half) / static_cast<double>(zoom_)) * 180.0 /
                                    std::numbers::pi);
    }
    if (wanted != fov_)
        (void)setFov(time, wanted);
    pose_ = pose;
    viewPose_ = pose.inverse();
    render_.pose = pose_;
    render_.viewInverse = pose_.toMatrix4x4();
    render_.view = viewPose_.toMatrix4x4();
    buildProjection(time);
}

void CameraCore::placeNearBox(const PoseMatrix& pose, float length, float width)
{
    PoseMatrix box = pose;
    box.origin = pose.origin - pose.rotation.row[2] * (length * 0.5f + width + NEAR_BOX_GAP);
    nearBox_.setPoseScaled(box, Vector3{width, width, length});
}

void CameraCore::fitVisibility()
{
    if (ScenePVS* registry = host_ ? host_->visibilityRegistry() : nullptr)
        pvs_.fitToScene(*registry);
}

void CameraCore::updateVisibility()
{
    sphere_.setPoseUniform(pose_, sphereRadius_);
    if (ScenePVS* registry = host_ ? host_->visibilityRegistry() : nullptr)
        pvs_.update(*registry, {pose_.origin, -pose_.rotation.row[2], &frustum_});
}

bool CameraCore::autoCameraInArea(const PoseMatrix& target, const CurrentTime& time)
{
    autoCamera_.setHost(host_ ? host_->autoCameraHost() : nullptr);
    PoseMatrix pose = target;
    (void)autoCamera_.update(pose, time);
    return autoCamera_.inArea();
}

void CameraCore::update(const CurrentTime& time)
{
    syncMode();
    raiseActionEvents();
    PoseMatrix placed = pose_;
    zoom_ = 0.0f;
    const int32_t kind = resolvedKind();
    if (kind == CK_SCRIPTED) {
        // The blender's list ends with its last word: the flag goes off and
        // the next update follows the game camera mode again.
        float zoom = 0.0f;
        if (!blender_.empty())
            (void)blender_.update(placed, zoom, time);
        else if (host_)
            // The player camera without words (a save that held the flag but
            // no items): nothing would ever place the camera again.
            host_->setPlayerCamera(false, time);
        zoom_ = zoom;
    } else if (kind == CK_AUTO && host_) {
        // Where the automatic camera has no choice, the pointer control
        // places the camera.
        autoCamera_.setHost(host_->autoCameraHost());
        if (!autoCamera_.update(placed, time))
            (void)sourcePose(CK_POINTER, placed, time);
    } else {
        (void)sourcePose(kind, placed, time);
    }
    if (length(placed.origin - pose_.origin) > FOCUS_JUMP_DISTANCE)
        focus_.restart();
    setPose(placed, time);
    trackFocus(time);
    updateNearBox();
    updateVisibility();
}

} // namespace kv
