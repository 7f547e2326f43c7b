// The waypoint set of a scene: its named poses, owned, sorted by name byte
// for byte, each name once. Lookups by name are binary searches over that
// order; the compiled file (.wp) stores the records in it and no index.
//
// The compiled file is an int32 count followed by that many binary pose
// records. Its reader takes it as outside input: a count the bytes left
// cannot hold, a broken record, or records out of name order are refused.
#pragma once

#include "core/math/Vector3.h"
#include "core/resource/ResourceData.h"
#include "scene/pose/KvPose.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class WaypointDataRef;

class WaypointDataInstance final : public ResourceData {
public:
    // The smallest binary pose record: magic, kind, name length, no name, the
    // matrix, no body. The count of a file is checked against it before any
    // pose is made.
    static constexpr int32_t MIN_RECORD_BYTES = 4 + 4 + 1 + static_cast<int32_t>(sizeof(PoseMatrix));
    // Prefixes of findNearest are compared over at most this many characters.
    static constexpr size_t PREFIX_LIMIT = 128;

    WaypointDataInstance() = default;
    ~WaypointDataInstance() override;
    WaypointDataInstance(const WaypointDataInstance&) = delete;
    WaypointDataInstance& operator=(const WaypointDataInstance&) = delete;

    // The resource manager's header reader: a new set read from the
    // compiled file; bytes read or negative (then `out` stays empty).
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<WaypointDataInstance>& out);

    // Replaces the poses by the compiled file's; bytes read or the first
    // negative result (the set is then empty).
    [[nodiscard]] int32_t read(DataStream& stream);
    // The compiled file; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Adds the records of a text source at their sorted places; a name
    // already in the set is reported and dropped. A record the reader
    // refuses is skipped, and so is a line where no record can begin.
    // The sum of the records' bytes.
    [[nodiscard]] int32_t parse(DataStream& stream, const std::string& sourceName = std::string());
    // The text form of every pose in order; bytes or the first negative
    // result.
    [[nodiscard]] int32_t print(DataStream& stream) const;

    // The pose of that name whatever its kind (the kind only names the
    // search in the report); null for a missing, null or empty name, with
    // "Can't find [kind] with name [name]" when `report` holds.
    KvPose* find(KvPoseKind kind, const char* name, bool report) const;
    // Among the Point and Model poses whose name begins with `prefix` (null:
    // every one), the one nearest to `position`; of equally near poses the
    // first in name order. Null when none qualifies.
    KvPose* findNearest(const char* prefix, const Vector3& position) const;

    // Draws the random characters of the set's '$' Model poses again, in
    // name order, each under the engine lock. A live character is kept when
    // it is not active, and (unless `all`) while it is still new or, unless
    // `includeVisible`, in view. A re-drawn character takes its
    // predecessor's repository slot, so every link to the old one reaches
    // it, and keeps the five action ranges of its first action item. A set
    // that cannot be loaded draws nothing.
    static void recreateRandomNpcs(WaypointDataRef& set, bool includeVisible, bool all);

    // Releases every pose's live object and deletes the poses.
    void clear();
    // Takes a pose into its sorted place; false (and the pose is dropped)
    // when its name is in the set already.
    bool insert(std::unique_ptr<KvPose> pose);

    int32_t count() const { return static_cast<int32_t>(poses_.size()); }
    KvPose& at(int32_t index) const { return *poses_[static_cast<size_t>(index)]; }

    // Set by the reference's allocate once every pose made its live object.
    bool allocated = false;

    void releaseHeader(const char* name) override;

private:
    // Index of the first pose whose name is not below `name`.
    size_t lowerBound(const char* name) const;

    std::vector<std::unique_ptr<KvPose>> poses_;
};

} // namespace kv
