// A model's animation player as far as models need it before animation is
// built: an empty skeleton (no bone is ever found), the root motion and the
// two channels' saved state, kept so that a saved model carries the player's
// record in its final layout and reads it back.
#pragma once

#include "core/util/BlenderHeader.h"

#include <array>
#include <cstdint>

namespace kv {

class CurrentTime;
class DataStream;

class ModelAnimation {
public:
    // The skeleton's order-stale mark, added by every read until the skeleton
    // is sorted again.
    static constexpr uint32_t SKELETON_ORDER_STALE = 0x2;
    // A new head tracker's flags.
    static constexpr uint32_t HEAD_TRACKER_INITIAL = 0x2;

    struct HeadTracker {
        uint32_t flags = HEAD_TRACKER_INITIAL;
        std::array<float, 3> target {};
        bool hasTarget = false;
        bool outsideDialog = false;
    };
    struct Channel {
        double remaining = 0.0;
        BlenderHeader envelope;
        int32_t index = -1;
        uint32_t idleFlags = 0;
    };

    int32_t boneCount() const { return 0; }
    // The saved record: bytes moved or the first negative result. Stored idle
    // items and instances are read past and dropped: the player makes none.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);
    // Forgets the channels' state.
    void release();
    // Takes the channels' instances out of the render context and keeps the
    // channels' state; this player makes no instances, so nothing goes.
    void popInstances() {}

    // The model's frame. With no channels playing the skeleton does not
    // move: advancing and following a parent's player change nothing, and
    // a pose build only counts itself (rigid models, skinned meshes in their
    // bind pose).
    void advance(const CurrentTime&, bool quiet) { (void)quiet; }
    void syncToParent(const ModelAnimation&) {}
    void buildPose(const CurrentTime&, bool partial, bool forceDetail)
    {
        (void)partial;
        (void)forceDetail;
        ++poseBuilds;
    }
    void updateHeadTracker(const CurrentTime&, bool mainCharacter) { (void)mainCharacter; }
    int32_t poseBuilds = 0;

    uint32_t flags = 0;
    bool rootMotionActive = false;
    // The motion of the last advance, pending while rootMotionActive:
    // quaternion (x, y, z, w), translation, scale.
    std::array<float, 10> rootMotion {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    uint32_t skeletonFlags = 0;
    HeadTracker headTracker;
    std::array<Channel, 2> channels {};
};

} // namespace kv
