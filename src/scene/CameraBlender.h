// Plays scripted camera moves: every played word becomes a blend item whose
// envelope fades it in over its blend time, holds it and fades it out while
// the next one fades in. While items remain the player-camera flag is on and
// the camera takes its pose from update(); when the last item has ended the
// flag goes off and the game camera mode takes over again.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Quaternion.h"
#include "scene/CameraBlenderRecord.h"

#include <cstdint>
#include <vector>

namespace kv {

class CameraBlenderHost;
class CurrentTime;
class DataStream;

class CameraBlender {
public:
    static constexpr const char* EFFECT_NAME = "camera_blend";
    static constexpr const char* EFFECT_IMAGE = "procScreenShot";

    explicit CameraBlender(CameraBlenderHost* host);

    // Starts a list of words. An empty list changes nothing and gives false.
    bool play(const std::vector<CameraCommand>& commands, const CurrentTime& time);
    // Drops every item; the game camera mode takes over.
    void stop(const CurrentTime& time);
    // Drops every item and tells the game nothing (a camera going with its
    // scene while another camera is the game's).
    void clear();
    // The per-frame placement; false (logged) on an empty list or a failed
    // item, `pose` and `zoom` then as the last good update left them.
    bool update(PoseMatrix& pose, float& zoom, const CurrentTime& time);

    bool empty() const { return items_.empty(); }
    const std::vector<BlendItem>& items() const { return items_; }
    const PoseMatrix& startPose() const { return startPose_; }
    const PoseMatrix& currentPose() const { return currentPose_; }
    float zoom() const { return zoom_; }

    // The saved record: the two poses, then the items.
    CameraBlenderRecord record() const;
    // Takes the saved items over; the still frames of the items it had go.
    // A restored picture blend has no still frame to fade (the host ignores
    // colours of a frame that is not there): its envelope only runs out.
    void restore(const CameraBlenderRecord& saved);
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A failed read keeps the blender as it was.
    [[nodiscard]] int32_t read(DataStream& stream);

private:
    void dropItemsFrom(size_t first, bool frameKept = false);
    void freezeItem(BlendItem& item, const PoseMatrix& pose);
    bool addCommand(const CameraCommand& command, const CameraCommand* next, bool isFirst);
    bool updateItem(BlendItem& item, const CurrentTime& time);
    bool stopItem(BlendItem& item);
    bool computeItemPose(BlendItem& item);
    void blendItems(BlendItem& older, BlendItem& newer, float t, Quaternion& orientation, Vector3& position,
                    float& zoom);
    void startPictureEffect(BlendItem& item);
    void updatePictureEffect(BlendItem& item, const CurrentTime& time);
    void stopPictureEffect(BlendItem& item);

    CameraBlenderHost* host_;
    PoseMatrix startPose_;
    PoseMatrix headPose_;
    float zoom_ = 0.0f;
    PoseMatrix currentPose_;
    std::vector<BlendItem> items_;
};

// Pose operations on a camera that looks along minus its third axis.
void cameraLookAtPoint(PoseMatrix& pose, const Vector3& point);
void cameraOrbitAbout(PoseMatrix& pose, const Vector3& centre, float yaw, float pitch);
void cameraTwist(PoseMatrix& pose, float angle);
void cameraPanBy(PoseMatrix& pose, float x, float y);
void cameraDollyBy(PoseMatrix& pose, float z);

} // namespace kv
