/*
 * Keeps a scene's poses in one vector in strict strcmp order and moves them between that vector,
 * the binary form and the text form. The binary reader refuses a break in the order, while the
 * text reader hands each pose to insert, which finds its place; both leave the order that the
 * binary search in lowerBound needs. Lookups return bare pointers to poses the set still owns, so
 * these last only until the set is cleared or read again.
 */
#include "scene/waypoint/WaypointDataInstance.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/text/TextFieldReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kv {

WaypointDataInstance::~WaypointDataInstance()
{
    clear();
}

int32_t WaypointDataInstance::create(DataStream& stream, std::unique_ptr<WaypointDataInstance>& out)
{
    auto created = std::make_unique<WaypointDataInstance>();
    const int32_t result = created->read(stream);
    if (result >= 0)
        out = std::move(created);
    return result;
}

void WaypointDataInstance::clear()
{
    // Live objects are released while the poses that hold them still exist; the destructor,
    // releaseHeader and read all pass through here.
    for (const std::unique_ptr<KvPose>& pose : poses_) {
        if (pose)
            pose->releaseInstance();
    }
    poses_.clear();
    poses_.shrink_to_fit();
}

void WaypointDataInstance::releaseHeader(const char* name)
{
    (void)name;
    clear();
    // Left true, this flag would make WaypointDataRef::allocate refuse the emptied set as already
    // allocated.
    allocated = false;
}

int32_t WaypointDataInstance::read(DataStream& stream)
{
    clear();
    FieldReader in(stream, "waypoints data");
    int32_t n = 0;
    // Every record takes at least MIN_RECORD_BYTES: a larger count is a
    // broken file, refused before a single pose is made.
    in.count(n, MIN_RECORD_BYTES);
    if (in.failed())
        return in.result();
    int32_t total = in.result();
    // Poses gather in a local list, so a broken record midway drops those already read, and poses_
    // stays empty until the whole file has passed.
    std::vector<std::unique_ptr<KvPose>> read;
    read.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<KvPose> pose;
        const int32_t bytes = KvPose::load(stream, pose);
        if (bytes < 0 || !pose) {
            logger().error("Can't read waypoints data: waypoint record %d of %d is broken", i + 1, n);
            return bytes < 0 ? bytes : -1;
        }
        // Lookups are binary searches: a file out of name order, or with a
        // name twice, would make poses unfindable.
        if (!read.empty() && std::strcmp(read.back()->name().c_str(), pose->name().c_str()) >= 0) {
            logger().error("Can't read waypoints data: waypoint [%s] is out of name order after [%s]",
                           pose->name().c_str(), read.back()->name().c_str());
            return -1;
        }
        read.push_back(std::move(pose));
        total += bytes;
    }
    poses_ = std::move(read);
    return total;
}

int32_t WaypointDataInstance::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(count());
    for (const std::unique_ptr<KvPose>& pose : poses_)
        out.part([&pose](DataStream& s) { return KvPose::save(*pose, s); });
    return out.result();
}

int32_t WaypointDataInstance::parse(DataStream& stream, const std::string& sourceName)
{
    int32_t total = 0;
    while (true) {
        const int32_t before = stream.tell();
        std::unique_ptr<KvPose> pose;
        const int32_t result = KvPose::parse(stream, pose, sourceName);
        // The end of the text or a zero result ends the loop; any other refusal lets it go on to
        // the next record.
        if (result == TEXT_FIELD_END || result == 0)
            break;
        if (result > 0 && pose) {
            (void)insert(std::move(pose));
            // A dropped duplicate counts here too, as its text was read. The sum cannot overflow:
            // at 2147483600 a record of 100 bytes is left out, because the total is above
            // 2147483647 - 100.
            total = total <= std::numeric_limits<int32_t>::max() - result ? total + result : total;
            continue;
        }
        // A refused record that left the text where it was (a line that is
        // not "type" where a record must begin) would be read again and again:
        // step over that line.
        if (stream.tell() == before) {
            std::string skipped;
            if (readTextLine(stream, skipped) <= 0)
                break;
        }
    }
    return total;
}

bool WaypointDataInstance::insert(std::unique_ptr<KvPose> pose)
{
    const char* const name = pose->name().c_str();
    const bool known = std::any_of(poses_.begin(), poses_.end(), [name](const std::unique_ptr<KvPose>& other) {
        return std::strcmp(other->name().c_str(), name) == 0;
    });
    if (known) {
        logger().error("Ignore waypoint name duplicate [%s]", name);
        return false;
    }
    // A pose read from a source links to nothing yet.
    pose->dropInstance();
    // Byte order puts capitals before small letters: with "Gate" and "door" present, "car" gets
    // index 1, between them. Poses from that index on move up by one.
    const size_t at = lowerBound(name);
    poses_.insert(poses_.begin() + static_cast<std::ptrdiff_t>(at), std::move(pose));
    return true;
}

int32_t WaypointDataInstance::print(DataStream& stream) const
{
    int32_t total = 0;
    for (const std::unique_ptr<KvPose>& pose : poses_) {
        const int32_t written = KvPose::print(*pose, stream);
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

size_t WaypointDataInstance::lowerBound(const char* name) const
{
    const auto at = std::lower_bound(poses_.begin(), poses_.end(), name,
                                     [](const std::unique_ptr<KvPose>& pose, const char* key) {
                                         return std::strcmp(pose->name().c_str(), key) < 0;
                                     });
    return static_cast<size_t>(at - poses_.begin());
}

KvPose* WaypointDataInstance::find(KvPoseKind kind, const char* name, bool report) const
{
    if (name && name[0] != '\0') {
        const size_t at = lowerBound(name);
        // lowerBound may give the end or the next greater name, so equality is checked as well:
        // "b" sought among "a" and "c" gives index 1, where "c" does not match.
        if (at < poses_.size() && std::strcmp(poses_[at]->name().c_str(), name) == 0)
            return poses_[at].get();
    }
    if (report)
        logger().error("Can't find [%s] with name [%s]", std::string(poseKindName(kind)).c_str(), name ? name : "");
    return nullptr;
}

KvPose* WaypointDataInstance::findNearest(const char* prefix, const Vector3& position) const
{
    // A null or empty prefix gives length 0, which turns the name filter off; one of 200
    // characters is compared over its first 128.
    const size_t prefixLength = prefix ? std::min(std::strlen(prefix), PREFIX_LIMIT) : 0;
    KvPose* best = nullptr;
    float bestDistance = 0.0f;
    for (const std::unique_ptr<KvPose>& pose : poses_) {
        if (pose->kind() != KVPOSE_POINT && pose->kind() != KVPOSE_MODEL)
            continue;
        if (prefixLength > 0 && std::strncmp(pose->name().c_str(), prefix, prefixLength) != 0)
            continue;
        const Vector3 d = pose->pose.origin - position;
        // Squared distances rank poses as true distances do, so no root is taken: an offset of (3,
        // 0, 4) gives 25 and beats (0, 6, 0) with 36.
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        // Only a strictly nearer pose replaces the best: ties go to the first
        // in name order.
        if (!best || distance < bestDistance) {
            best = pose.get();
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace kv
