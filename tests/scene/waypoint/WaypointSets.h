// Waypoint sets for the tests, compiled from pose text sources by kvscene's
// waypoint writer, as the game's .wp files are.
#pragma once

#include "core/log/Logger.h"
#include "kvscene/PoseRecordWriter.h"
#include "scene/pose/SamplePoses.h"
#include "scene/waypoint/WaypointDataInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct PlacedPose {
    KvPoseKind kind;
    const char* name;
    Vector3 at;
};

// The text source of the poses, in the order given.
inline std::string waypointSourceOf(const std::vector<PlacedPose>& poses)
{
    std::string text;
    for (const PlacedPose& p : poses) {
        std::unique_ptr<KvPose> pose = samplePose(p.kind, p.name);
        pose->pose = PoseMatrix::translation(p.at);
        text += poseTextOf(*pose);
    }
    return text;
}

// The compiled .wp bytes of the poses.
inline std::string waypointFileOf(const std::vector<PlacedPose>& poses)
{
    SceneSourceResult compiled = compileWaypointSource(waypointSourceOf(poses), "test.txt");
    EXPECT_TRUE(compiled.written);
    EXPECT_TRUE(compiled.problems.empty()) << compiled.problems.front();
    return contentsOf(compiled.bytes);
}

// The set the engine reads from those bytes; null when it refuses them.
inline std::unique_ptr<WaypointDataInstance> readWaypoints(const std::string& bytes, int32_t* result = nullptr)
{
    MemoryStream stream = memoryStreamOf(bytes);
    std::unique_ptr<WaypointDataInstance> set;
    const int32_t read = WaypointDataInstance::create(stream, set);
    if (result)
        *result = read;
    return set;
}

inline std::vector<std::string> poseNamesOf(const WaypointDataInstance& set)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < set.count(); ++i)
        names.push_back(set.at(i).name());
    return names;
}

} // namespace kv::test
