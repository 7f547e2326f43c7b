// Navigation records: a scene's teleport points.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "character/NavigationSettings.h"
#include "character/TeleportPoints.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"

#include <cstring>

namespace kv::fuzz {

void fuzzTeleportRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    const NavigationSettings kept = navigationSettings();
    TeleportPoints points;
    const int32_t read = points.read(stream);
    if (read >= 0) {
        if (read != 12 + 64 * static_cast<int32_t>(points.points.size()))
            __builtin_trap();
        // Written back it reads the same (padding comes back as zeros).
        MemoryStream written;
        if (points.write(written) != read || written.setPosition(0) != 0)
            __builtin_trap();
        TeleportPoints again;
        MemoryStream rewritten;
        if (again.read(written) != read || again.write(rewritten) != read ||
            std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(read)) != 0)
            __builtin_trap();
        // What was read is refreshed and asked for a free point as a scene
        // would, whatever its numbers.
        PoseMatrix pose;
        (void)points.findFreePoint(pose, [](const IntersectionOBBox&) { return TeleportPoints::Sight::UNSEEN; });
        (void)points.update(Vector3 {0.0f, 0.0f, 0.0f}, [](Vector3&) { return true; }, 40.0);
    }
    navigationSettings() = kept;
}

int32_t writeTeleportRecordSeed(DataStream& out)
{
    const auto ground = [](Vector3&) { return true; };
    TeleportPoints points;
    (void)points.insert({1.0f, 0.0f, 2.0f}, ground, 3.5);
    (void)points.insert({6.0f, 0.0f, 2.0f}, ground, 12.0);
    (void)points.update(Vector3 {0.0f, 0.0f, 0.0f}, ground, 20.0);
    return points.write(out);
}

} // namespace kv::fuzz
