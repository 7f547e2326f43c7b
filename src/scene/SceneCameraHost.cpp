#include "scene/SceneCameraHost.h"

#include "core/settings/IniConfig.h"
#include "model/Model.h"
#include "scene/CameraCore.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"

namespace kv {

int32_t SceneCameraHost::worldCameraMode() const
{
    return host_ ? host_->worldCameraMode() : 0;
}

const VideoSettings& SceneCameraHost::videoSettings() const
{
    static const VideoSettings noVideo;
    return host_ ? host_->videoSettings() : noVideo;
}

const IniConfig& SceneCameraHost::gameSettings() const
{
    static const IniConfig noSettings;
    return host_ ? host_->gameSettings() : noSettings;
}

void SceneCameraHost::pointerPosition(float& x, float& y) const
{
    x = CameraCore::SCREEN_WIDTH * 0.5f;
    y = CameraCore::SCREEN_HEIGHT * 0.5f;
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

} // namespace kv
