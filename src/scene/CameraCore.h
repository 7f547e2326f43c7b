// One camera of a scene: its placement, field of view and projection, the
// frustum it culls with, the box in front of it that picks action items,
// the sphere around it, and the action item and screen action under the
// pointer it announces to the scripts. Once a frame its update asks the
// source that the game camera mode (or its own kind) names for a pose.
// It is also the projection service between the world and the 1024 x 768
// virtual screen. It carries its blender (kind CK_SCRIPTED: the camera
// words the scripts play), its automatic camera (kind CK_AUTO) and its
// visibility data (the scene's areas it stands in and sees). While the
// depth-of-field pass is in use it tracks its focus into the game's view
// values.
#pragma once

#include "core/math/Matrix4.h"
#include "core/math/PoseMatrix.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/RenderCamera.h"
#include "scene/CameraAuto.h"
#include "scene/CameraBlender.h"
#include "scene/CameraBlenderFocus.h"
#include "scene/CameraBlenderLink.h"
#include "scene/CameraCommands.h"
#include "scene/CameraCoreRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CameraHost;
class CurrentTime;
class DataStream;
class IniConfig;
class RenderViewDrawer;

// The settings every camera shares: camera/clip_near (0.15), camera/clip_far
// (800) and render/fixed_aspect_ratio (true). With the fixed aspect on, a
// display mode at most as wide as high projects at the aspect 1.25 into a
// fitted viewport; with it off every mode projects at its own width per
// height into the whole back buffer.
struct CameraRenderSettings {
    float clipNear = 0.15f;
    float clipFar = 800.0f;
    bool fixedAspectRatio = true;
};
void readCameraRenderSettings(const IniConfig& settings);
const CameraRenderSettings& cameraRenderSettings();

class CameraCore {
public:
    // Names keep at most this many characters.
    static constexpr size_t NAME_CAPACITY = CameraCoreRecord::NAME_SIZE - 1;
    static constexpr int32_t EFFECT_NONE = 0;
    static constexpr int32_t EFFECT_CRAZY = 1;
    // The virtual screen the projections measure.
    static constexpr float SCREEN_WIDTH = 1024.0f;
    static constexpr float SCREEN_HEIGHT = 768.0f;
    // Added to both screen coordinates of a point behind the camera.
    static constexpr float BEHIND_OFFSET = 20000.0f;

    // At x = -20 looking towards +x, at the default field of view.
    CameraCore(CameraHost* host, const std::string& name, const CurrentTime& time);
    // Its blender holds on to it.
    CameraCore(const CameraCore&) = delete;
    CameraCore& operator=(const CameraCore&) = delete;

    const std::string& name() const { return name_; }

    // Back to a fresh camera's state at `time`: nothing announced, the
    // default field of view, the default near box and sphere. Always true.
    bool reset(const CurrentTime& time);
    // On a change of game camera mode: the field of view again, the
    // character rig reset when `resetRig`, and the kind synchronised.
    void restart(bool resetRig, const CurrentTime& time);
    // Follows a change of the game camera mode's kind; a still frame keeps
    // the camera behaving as before (unless it was scripted).
    void syncMode();
    // When the scene is popped: the played words stop and the game camera
    // mode takes over. Always true.
    bool pop(const CurrentTime& time);
    // The played words go without a word to the game (a camera released
    // with its scene while another camera is the game's).
    void dropWords();
    // The per-frame update.
    void update(const CurrentTime& time);

    // Field of view and projection.
    float defaultFov() const;
    // Degrees below 0 take the default; the current value rebuilds nothing.
    // Always true.
    bool setFov(const CurrentTime& time, float degrees);
    float fov() const { return fov_; }
    float xScale() const { return xScale_; }
    float yScale() const { return yScale_; }
    // The blender's zoom factor; 0 or less for none.
    void setZoom(float zoom) { zoom_ = zoom; }
    float zoom() const { return zoom_; }
    // "none" or "crazy", in any case; taking hold at the next setPose.
    bool setEffect(const std::string& name);
    int32_t effect() const { return effect_; }

    void setPose(const PoseMatrix& pose, const CurrentTime& time);
    const PoseMatrix& pose() const { return pose_; }
    const PoseMatrix& viewPose() const { return viewPose_; }
    const Matrix4& view() const { return render_.view; }
    const Matrix4& world() const { return render_.viewInverse; }
    const Matrix4& projection() const { return render_.projection; }
    const Matrix4& viewProjection() const { return render_.viewProjection; }
    // The camera as the renderer draws with it.
    const RenderCamera& renderCamera() const { return render_; }
    const IntersectionFrustum& frustum() const { return frustum_; }
    // What the camera saw of the scene's areas at its last update.
    const PVSData& visibilityData() const { return pvs_; }
    // Sizes the visibility data to the scene's areas and portals.
    void fitVisibility();

    // A world point's position on the virtual screen (x, y) and its view
    // depth (z); beyond 20000 when behind the camera.
    Vector3 projectToScreen(const Vector3& point) const;
    // The unit direction of the world ray through a virtual-screen point;
    // the ray starts at the camera position.
    Vector3 screenRayDirection(float screenX, float screenY) const;
    // The scene viewport in a back buffer of `width` x `height` for the
    // display mode in force.
    platform::GfxViewport fitViewport(platform::GfxViewport viewport, int32_t width, int32_t height) const;

    // The mirror pass: the pose is kept and the camera moved to its
    // reflection in the horizontal plane at the height of `point` (only the
    // vertical components are mirrored; the axes are rebuilt right-handed).
    // Gives the plane through `point` with `normal` in the moved camera's
    // clip space, which cuts away what lies beyond the water.
    platform::GfxPlane beginMirrorView(const Vector3& point, const Vector3& normal, const CurrentTime& time);
    // Back to the pose kept by beginMirrorView.
    void endMirrorView(const CurrentTime& time);
    const PoseMatrix& mirrorSavedPose() const { return mirrorSavedPose_; }
    // Draws the owning scene through this camera outside the frame (the
    // mirror and the save screenshot) with `drawer`, as kind `kind`
    // (CK_FOLLOW_MODE: the camera's own, resolved through the game camera
    // mode; CK_SCREEN draws no scene). Following the mode in Stillframe
    // draws nothing: false.
    bool renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time) const;

    // The picking box in front of the camera.
    void placeNearBox(const PoseMatrix& pose, float length, float width);
    void updateNearBox() { placeNearBox(pose_, nearBoxLength_, nearBoxWidth_); }
    void updateNearBoxSized(float length, float width) { placeNearBox(pose_, length, width); }
    const IntersectionOBBox& nearBox() const { return nearBox_; }
    // The near box's own length, the camera's action range, and its width.
    float actionRange() const { return nearBoxLength_; }
    float nearBoxWidth() const { return nearBoxWidth_; }
    const IntersectionSphere& sphere() const { return sphere_; }
    void updateVisibility();

    // Offers action item `item` (0..255) at world point `point` of the model
    // of link `link` as this update's spot: the one nearest the pointer (or
    // the screen centre) wins, a later one on a tie. False when refused.
    bool testModelSpot(int32_t item, uint32_t link, const Vector3& point);
    uint32_t spot() const { return spot_; }
    uint32_t shownSpot() const { return shownSpot_; }
    int32_t actionLayer() const { return actionLayer_; }
    // Announces the changed spot and screen action, then empties the spot.
    void raiseActionEvents();

    // The camera's own kind (CK_FOLLOW_MODE follows the game camera mode)
    // and the mode's kind it last saw.
    int32_t mode() const { return mode_; }
    int32_t lastKind() const { return lastKind_; }
    void setMode(int32_t kind) { mode_ = kind; }
    // `mode`, resolved through the game camera mode when it follows it.
    int32_t resolvedKind() const;

    // The saved record; reading keeps the projection and the frustum until
    // the next update.
    CameraCoreRecord record() const;
    void restore(const CameraCoreRecord& saved);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // The camera changes only when the whole record was read.
    [[nodiscard]] int32_t read(DataStream& stream);

    // The parsed words go to the blender, which places the camera from its
    // next update until the last one has ended. An empty stack changes
    // nothing and gives false.
    [[nodiscard]] bool playCommands(CameraStack&& stack, const CurrentTime& time);
    const CameraBlender& blender() const { return blender_; }
    // The pose the source of kind `kind` gives now (CK_AUTO: the pointer
    // control's); false, `pose` untouched, for a kind without a source.
    bool sourcePose(int32_t kind, PoseMatrix& pose, const CurrentTime& time);
    CameraHost* host() const { return host_; }

    // The depth-of-field focus it tracks; its settings are read when the
    // camera is built and on a restart.
    const DepthOfFieldFocus& focus() const { return focus_; }
    // A camera further than this from its last position in one update has
    // jumped: its focus starts over.
    static constexpr float FOCUS_JUMP_DISTANCE = 0.25f;

    // The automatic camera that places it in kind CK_AUTO.
    CameraAuto& autoCamera() { return autoCamera_; }
    // The automatic camera run once from `target` at `time`, whatever the
    // camera's kind (the pose it makes is dropped): its in-area flag.
    bool autoCameraInArea(const PoseMatrix& target, const CurrentTime& time);
    const CameraAuto& autoCamera() const { return autoCamera_; }

private:
    int32_t modeKind() const;
    void buildProjection(const CurrentTime& time);
    void updateViewProjection();
    float spotMetric(const Vector3& point, bool cursor) const;
    void readFocusSettings();
    void trackFocus(const CurrentTime& time);

    CameraHost* host_;
    std::string name_;
    float xScale_ = 1.0f;
    float yScale_ = 1.0f;
    PoseMatrix mirrorSavedPose_;
    PoseMatrix viewPose_;
    PoseMatrix pose_;
    RenderCamera render_;
    int32_t effect_ = EFFECT_NONE;
    float fov_ = -1.0f;
    float zoom_ = 0.0f;
    IntersectionOBBox nearBox_;
    IntersectionSphere sphere_;
    uint32_t spot_ = 0;
    uint32_t shownSpot_ = 0;
    int32_t actionLayer_ = -1;
    float sphereRadius_ = 0.2f;
    float nearBoxLength_ = 1.8f;
    float nearBoxWidth_ = 0.6f;
    int32_t mode_ = CK_FOLLOW_MODE;
    int32_t lastKind_ = CK_FOLLOW_MODE;
    IntersectionFrustum frustum_;
    CameraBlenderLink blenderLink_{*this};
    CameraBlender blender_{&blenderLink_};
    CameraAuto autoCamera_;
    PVSData pvs_;
    DepthOfFieldFocus focus_;
    DepthOfFieldSettings focusSettings_;
};

} // namespace kv
