/*
 * Answers the blender's questions by passing them to the owning camera or to that camera's host.
 * The host is fetched anew on each call and may be null: actions then do nothing and queries
 * return false with the pose untouched. Still-picture calls go one step further, through the
 * host's stillPictures(), which may be null as well.
 */
#include "scene/CameraBlenderLink.h"

#include "core/time/CurrentTime.h"
#include "scene/CameraCore.h"
#include "scene/CameraHost.h"
#include "scene/StillPictureHost.h"

namespace kv {

CameraHost* CameraBlenderLink::host() const
{
    return camera_.host();
}

void CameraBlenderLink::kindPose(PoseMatrix& pose, const CurrentTime& time)
{
    // Asked with the clocks standing, so that no source's filter steps on.
    // The automatic camera's place is the camera's own: its last update
    // put it there.
    const int32_t kind = camera_.resolvedKind();
    // The result is dropped on purpose: the caller presets pose and keeps that value when the kind
    // gives none. The zero delta goes in a copy, so the caller's time is unchanged.
    if (kind != CK_AUTO)
        (void)camera_.sourcePose(kind, pose, CurrentTime::copyWithDelta(time, 0.0));
}

PoseMatrix CameraBlenderLink::cameraPose() const
{
    return camera_.pose();
}

void CameraBlenderLink::setPlayerCamera(bool on, const CurrentTime& time)
{
    if (CameraHost* h = host())
        h->setPlayerCamera(on, time);
    // Runs after the flag has changed so that the mode is worked out from the new value, and runs
    // even without a host.
    camera_.syncMode();
}

void CameraBlenderLink::resetCharacterRig(const CurrentTime& time)
{
    // The rig is reset from the camera's current pose, so that pose must be up to date before the
    // call.
    if (CameraHost* h = host())
        h->resetCharacterRig(camera_.pose(), time);
}

bool CameraBlenderLink::thirdPersonPose(PoseMatrix& pose, const CurrentTime& time)
{
    CameraHost* h = host();
    return h && h->cameraSourcePose(CK_THIRD_PERSON, pose, time);
}

void CameraBlenderLink::handPoseToRigs(const PoseMatrix& pose, const CurrentTime& time)
{
    if (CameraHost* h = host())
        h->handPoseToRigs(pose, time);
}

bool CameraBlenderLink::findCameraWaypoint(const std::string& name, PoseMatrix& pose)
{
    CameraHost* h = host();
    return h && h->findCameraWaypoint(name, pose);
}

bool CameraBlenderLink::entityPose(const char* object, const char* bone, PoseMatrix& pose)
{
    CameraHost* h = host();
    return h && h->entityPose(object, bone, pose);
}

void CameraBlenderLink::captureStillPicture()
{
    if (StillPictureHost* pictures = host() ? host()->stillPictures() : nullptr)
        pictures->capture();
}

void CameraBlenderLink::createStillFrame(const std::string& name, const std::string& image)
{
    // A picture that could not be shown goes unreported, since the interface returns nothing here.
    if (StillPictureHost* pictures = host() ? host()->stillPictures() : nullptr)
        (void)pictures->show(name, image);
}

void CameraBlenderLink::setStillFrameColour(const std::string& name, float r, float g, float b, float a)
{
    if (StillPictureHost* pictures = host() ? host()->stillPictures() : nullptr)
        pictures->setColour(name, r, g, b, a);
}

void CameraBlenderLink::deleteStillFrame(const std::string& name)
{
    if (StillPictureHost* pictures = host() ? host()->stillPictures() : nullptr)
        pictures->remove(name);
}

float CameraBlenderLink::randomUnit()
{
    // The sequence lives in random_, so building the distribution anew for each call loses
    // nothing.
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
}

} // namespace kv
