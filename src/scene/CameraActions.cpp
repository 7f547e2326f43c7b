// The camera's effect names and the action item and screen action it
// announces to the scripts.
#include "scene/CameraCore.h"

#include "core/log/Logger.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/CameraHost.h"
#include "scene/CameraKinds.h"
#include "scene/SceneEvents.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv {

namespace {

// The position in this table is the number stored in effect_: "none" gives 0 and "crazy" gives 1,
// so reordering changes what a stored number means.
constexpr std::array<const char*, 2> CAMERA_EFFECT_NAMES = {"none", "crazy"};
// An action item counts as seen when this sphere around it meets the
// frustum.
constexpr float SPOT_SEEN_RADIUS = 0.05f;
// A spot packs the link into the low 24 bits and the item into the top 8: item 2 with link 0x123
// becomes 0x02000123. Zero means no spot.
constexpr uint32_t SPOT_LINK_MASK = 0x00FFFFFFu;
constexpr int SPOT_ITEM_SHIFT = 24;

} // namespace

// Matching ignores case. An unknown name leaves effect_ as it was and logs the valid names, after
// the script position when there is a host.
bool CameraCore::setEffect(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (size_t i = 0; i < CAMERA_EFFECT_NAMES.size(); ++i) {
        if (lower == CAMERA_EFFECT_NAMES[i]) {
            effect_ = static_cast<int32_t>(i);
            return true;
        }
    }
    std::string names;
    for (const char* known : CAMERA_EFFECT_NAMES)
        names.append(known).append(", ");
    if (host_)
        host_->logScriptPosition();
    return logger().error("Can't set effect: invalid name: possible names is [%s]", names.c_str());
}

// Squared distance on screen from the centre, or from the pointer in cursor mode: 3 across and 4
// down gives 25. The values are only compared with each other, so no root is needed.
float CameraCore::spotMetric(const Vector3& point, bool cursor) const
{
    const Vector3 screen = projectToScreen(point);
    float x = SCREEN_WIDTH * 0.5f;
    float y = SCREEN_HEIGHT * 0.5f;
    if (cursor && host_)
        host_->pointerPosition(x, y);
    const float dx = screen.x - x;
    const float dy = screen.y - y;
    return dx * dx + dy * dy;
}

bool CameraCore::testModelSpot(int32_t item, uint32_t link, const Vector3& point)
{
    // The item must fit its 8 bits, and a zero link is refused so that a packed spot can't be
    // mistaken for "none".
    if (item < 0 || item > 255 || (link & SPOT_LINK_MASK) == 0)
        return false;
    const bool cursor = host_ && isCursorCameraMode(host_->worldCameraMode());
    if (!cursor) {
        IntersectionSphere around;
        around.setPoseUniform(PoseMatrix::translation(point), SPOT_SEEN_RADIUS);
        if (!around.intersects(frustum_))
            return false;
    }
    const float metric = spotMetric(point, cursor);
    // The rival is the best spot offered since the last raiseActionEvents, or else the one still
    // shown.
    const uint32_t best = spot_ != 0 ? spot_ : shownSpot_;
    Vector3 bestPoint;
    const bool bestFound = (best & SPOT_LINK_MASK) != 0 && host_ &&
                           host_->actionItemPoint(best & SPOT_LINK_MASK, static_cast<int32_t>(best >> SPOT_ITEM_SHIFT),
                                                  bestPoint);
    // Only a strictly nearer rival wins, so the shown item ties with itself when offered again and
    // keeps its place.
    if (bestFound && spotMetric(bestPoint, cursor) < metric)
        return false;
    spot_ = (link & SPOT_LINK_MASK) | (static_cast<uint32_t>(item) << SPOT_ITEM_SHIFT);
    return true;
}

void CameraCore::raiseActionEvents()
{
    if (!host_) {
        spot_ = 0;
        return;
    }
    if (isCursorCameraMode(host_->worldCameraMode())) {
        const int32_t layer = host_->testActionAtCursor();
        // A negative layer means none. Going from layer 1 to 2 raises OUT while actionLayer_ is
        // still 1, then OVER once it is 2.
        if (layer != actionLayer_) {
            if (actionLayer_ >= 0) {
                host_->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OUT);
                actionLayer_ = -1;
            }
            if (layer >= 0) {
                actionLayer_ = layer;
                host_->raiseWorldEvent(WORLD_EVENT_ACTION_LAYER_OVER);
            }
        }
    }
    if (shownSpot_ != spot_) {
        if (shownSpot_ != 0) {
            host_->raiseWorldEvent(WORLD_EVENT_ACTION_OUT);
            shownSpot_ = 0;
        }
        if (spot_ != 0) {
            shownSpot_ = spot_;
            host_->raiseWorldEvent(WORLD_EVENT_ACTION_OVER);
        }
    }
    // Each round collects from nothing: an item not offered again before the next call gets its
    // OUT event there.
    spot_ = 0;
}

} // namespace kv
