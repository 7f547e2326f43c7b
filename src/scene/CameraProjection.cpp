// The camera's field of view and projection, and the projections between
// the world and the virtual screen.
#include "scene/CameraCore.h"

#include "core/settings/SettingsAccess.h"
#include "core/time/CurrentTime.h"
#include "render/device/ViewportFit.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"

#include <cmath>

namespace kv {

namespace {

// Half a degree in radians: the field of view is a full angle.
constexpr double HALF_DEGREE = 0.008726646;
constexpr double DEGREES_OF_HALF_RADIANS = 114.59155;
constexpr double PI_OVER_180 = 3.14159265358979323846 / 180.0;
// Display modes at least this wide per height take the wide default.
constexpr float WIDE_MODE_RATIO = 1.6f;
constexpr float WIDE_DEFAULT_FOV = 80.0f;
constexpr float NARROW_DEFAULT_FOV = 73.0f;
// The wobble of the "crazy" effect: how much of the scale swings.
constexpr double CRAZY_SWING = 0.05;

CameraRenderSettings& cameraSettingsStore()
{
    static CameraRenderSettings settings;
    return settings;
}

// A display mode at most as wide as high keeps the portrait aspect while the
// aspect is fixed.
float projectionAspect(const VideoSettings& video)
{
    const auto w = static_cast<uint32_t>(video.res_width);
    const auto h = static_cast<uint32_t>(video.res_height);
    // A mode of no height has no aspect of its own.
    if (h == 0 || (w <= h && cameraSettingsStore().fixedAspectRatio))
        return PORTRAIT_VIEW_ASPECT;
    return static_cast<float>(w) / static_cast<float>(h);
}

} // namespace

void readCameraRenderSettings(const IniConfig& settings)
{
    CameraRenderSettings& values = cameraSettingsStore();
    values.clipNear = readFloatSetting(settings, "camera", "clip_near", 0.15f);
    values.clipFar = readFloatSetting(settings, "camera", "clip_far", 800.0f);
    values.fixedAspectRatio = readBoolSetting(settings, "render", "fixed_aspect_ratio", true);
}

const CameraRenderSettings& cameraRenderSettings()
{
    return cameraSettingsStore();
}

float CameraCore::defaultFov() const
{
    if (!host_)
        return NARROW_DEFAULT_FOV;
    const VideoSettings& video = host_->videoSettings();
    const auto w = static_cast<uint32_t>(video.res_width);
    const auto h = static_cast<uint32_t>(video.res_height);
    // A mode of no height counts as narrow rather than dividing by zero.
    float degrees = h != 0 && static_cast<float>(w + 1) / static_cast<float>(h) > WIDE_MODE_RATIO
                        ? WIDE_DEFAULT_FOV
                        : NARROW_DEFAULT_FOV;
    const IniConfig& settings = host_->gameSettings();
    if (findSetting(settings, "camera", "fov"))
        degrees = readFloatSetting(settings, "camera", "fov", degrees);
    if (resolvedKind() == CK_SCRIPTED && findSetting(settings, "camera", "camera_fov"))
        degrees = readFloatSetting(settings, "camera", "camera_fov", degrees);
    return degrees;
}

bool CameraCore::setFov(const CurrentTime& time, float degrees)
{
    const float value = degrees < 0.0f ? defaultFov() : degrees;
    if (value == fov_)
        return true;
    fov_ = value;
    xScale_ = static_cast<float>(1.0 / std::tan(static_cast<double>(value) * HALF_DEGREE));
    const float aspect = host_ ? projectionAspect(host_->videoSettings()) : PORTRAIT_VIEW_ASPECT;
    yScale_ = aspect * xScale_;
    const auto vertical = static_cast<float>(std::atan(1.0 / static_cast<double>(yScale_)) * DEGREES_OF_HALF_RADIANS);
    const CameraRenderSettings& clip = cameraRenderSettings();
    setFrustumAngles(frustum_.frustum, fov_, vertical, clip.clipNear, clip.clipFar);
    buildProjection(time);
    return true;
}

void CameraCore::buildProjection(const CurrentTime& time)
{
    if (effect_ != EFFECT_CRAZY) {
        render_.projection = frustum_.frustum.projection;
        updateViewProjection();
        return;
    }
    const CameraRenderSettings& clip = cameraRenderSettings();
    const double t = time.world.time;
    const float q = clip.clipFar / (clip.clipNear - clip.clipFar);
    const double xs = xScale_;
    const double ys = yScale_;
    Matrix4& p = render_.projection;
    p = Matrix4{};
    p.m[0][0] = static_cast<float>(2.0 / ((1.0 - CRAZY_SWING) * xs + CRAZY_SWING * xs * std::sin(1.5 * t + 0.6)));
    p.m[0][1] = static_cast<float>(0.1 * std::cos(1.0 * t + 3.0));
    p.m[1][0] = static_cast<float>(0.1 * std::cos(0.5 * t + 0.5));
    p.m[1][1] = static_cast<float>(2.0 / ((1.0 - CRAZY_SWING) * ys + CRAZY_SWING * ys * std::sin(1.0 * t + 0.2)));
    p.m[2][2] = q;
    p.m[2][3] = -1.0f;
    p.m[3][2] = q * clip.clipNear;
    updateViewProjection();
}

void CameraCore::updateViewProjection()
{
    render_.viewProjection = render_.view * render_.projection;
    setFrustumPoses(frustum_.frustum, PoseMatrix::fromMatrix4x4(render_.view), PoseMatrix::fromMatrix4x4(render_.viewInverse));
}

Vector3 CameraCore::projectToScreen(const Vector3& point) const
{
    const Vector3 v = viewPose_.transformPoint(point);
    const float w = 1.0f / v.z;
    float x = (-(v.x * w) * xScale_ + 1.0f) * (SCREEN_WIDTH * 0.5f);
    float y = ((v.y * w) * yScale_ + 1.0f) * (SCREEN_HEIGHT * 0.5f);
    // The camera looks along minus z: a positive depth lies behind it.
    if (w > 0.0f) {
        x += BEHIND_OFFSET;
        y += BEHIND_OFFSET;
    }
    return Vector3{x, y, v.z};
}

Vector3 CameraCore::screenRayDirection(float screenX, float screenY) const
{
    const float vx = (screenX / (SCREEN_WIDTH * 0.5f) - 1.0f) / xScale_;
    const float vy = (1.0f - screenY / (SCREEN_HEIGHT * 0.5f)) / yScale_;
    const Vector3* axis = pose_.rotation.row;
    return normalized(axis[0] * vx + axis[1] * vy - axis[2]);
}

platform::GfxViewport CameraCore::fitViewport(platform::GfxViewport viewport, int32_t width, int32_t height) const
{
    if (!host_)
        return viewport;
    const VideoSettings& video = host_->videoSettings();
    return fitViewportToAspect(viewport, width, height, video.res_width, video.res_height,
        cameraRenderSettings().fixedAspectRatio);
}

} // namespace kv
