// Binary pose records (the records of compiled waypoint files and scene
// data) from the pose text form, read with the engine's own text reader and
// written with its own record writer, one record after the other in source
// order; and compiled waypoint files, the records in name order behind
// their count.
#pragma once

#include "kvscene/SceneDataWriter.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class KvPose;

// Every pose of the text, in source order. A record the reader refuses is
// a problem (with its line) and is skipped, as is a line where a record
// cannot begin.
std::vector<std::unique_ptr<KvPose>> parsePoseSource(std::string_view text, std::string_view sourceName,
                                                     std::vector<std::string>& problems);

// The records of the text's poses; written unless a record could not be.
SceneSourceResult compilePoseSource(std::string_view text, std::string_view sourceName);

// The compiled waypoint file (.wp) of the text: the engine's waypoint set
// reads it (sorted by name, a repeated name dropped and reported) and
// writes it. Every refused record, skipped line and dropped name is a
// problem.
SceneSourceResult compileWaypointSource(std::string_view text, std::string_view sourceName);

// The text form of the poses, as the engine prints it; false when a pose
// cannot be printed (a point list too long for one line).
[[nodiscard]] bool printPoseSource(const std::vector<std::unique_ptr<KvPose>>& poses, MemoryStream& out);

} // namespace kv
