// The scene's rain: shown and hidden by the scripts, queued and drawn by the
// scene data's render context, saved as one bit of the scene's record.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceManagerCore.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/frame/RenderCore.h"
#include "render/pass/FrameView.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "scene/SceneHost.h"
#include "scene/SceneRenderServices.h"
#include "scene/rain/SceneRain.h"

namespace kv {

bool Scene::showRain(bool show)
{
    logger().info("<<%s Rain>>", show ? "Show" : "Hide");
    if (!show && !rain_)
        return true;
    // The first show makes the rain. Past this check `rain_` is set on both paths, since hiding
    // without rain has already returned.
    if (show && !rain_ && !createRain())
        return logger().error("Can't show rain: Create rain for scene first");
    rain_->setShown(show);
    // Hiding destroys the rain as well, so the next show creates it anew.
    if (!show)
        releaseRain();
    return true;
}

bool Scene::createRain()
{
    const char* scene = GameObject::name().c_str();
    if (rain_)
        return logger().error("Can't create rain map: already exist for scene [%s]", scene);
    ResourceEntry* entry = render_ ? render_->sharedObjects().rainMaps().findOrCreate(GameObject::name(), true) : nullptr;
    rain_ = SceneRain::create(entry);
    if (!rain_)
        return logger().error("Required rain map for scene [%s]", scene);
    // Read once per creation: a changed game setting reaches the rain only after it is hidden and
    // shown again.
    rainSettings_ = host_ ? readRainSettings(host_->gameSettings()) : RainSettings {};
    return true;
}

void Scene::releaseRain()
{
    if (!rain_)
        return;
    // Popped while the object still exists, because the reset below destroys it.
    if (rain_->pushed())
        (void)rain_->pop();
    rain_.reset();
}

bool Scene::rainVisible() const
{
    return rain_ && rain_->shown();
}

// Needs `render_`, which is dereferenced at once; rainDrawKey and drawRain test it before calling.
RainFrame Scene::rainFrame(const FrameView* view) const
{
    VideoDevice& video = render_->video().device();
    RainFrame frame {*render_, render_->textures(), rainSettings_, 1, false, false, false, Vector3 {}, nullptr, {}};
    frame.details = video.currentSettings().details;
    frame.lowDetail = video.isLowDetail();
    // A null view, as rainDrawKey passes, counts as the ordinary scene pass.
    frame.specialPass = view && view->pass != FramePass::SCENE;
    // Without a camera the frame keeps a zero position and a null frustum, marked by `hasCamera`
    // false. Otherwise the frustum pointer refers to the camera's own, so the frame must not
    // outlive it.
    if (const CameraCore* camera = currentSceneCamera()) {
        frame.hasCamera = true;
        frame.camera = camera->pose().origin;
        frame.frustum = &camera->frustum();
    }
    frame.sceneName = GameObject::name();
    return frame;
}

int32_t Scene::rainDrawKey(int32_t& list) const
{
    list = 0;
    if (!rain_ || !render_)
        return -1;
    return rain_->drawOrder(rainFrame(nullptr), list);
}

void Scene::drawRain(const FrameView& view)
{
    if (rain_ && render_)
        (void)rain_->render(rainFrame(&view));
}

} // namespace kv
