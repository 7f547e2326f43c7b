// The lines of our own scene descriptions (kvscene's scene and plain pose
// sources): words split at blanks, numbers read in the C locale, and the
// line that places a pose.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class KvPose;

// Calls `take` with the number (from 1) and the words (split at spaces, tabs
// and carriage returns) of each line that is neither blank nor a comment
// (its first word starting with "#").
void forEachSourceLine(std::string_view text,
                       const std::function<void(int32_t, const std::vector<std::string_view>&)>& take);
// A whole word as a finite number; from_chars reads it the same whatever the
// process locale.
[[nodiscard]] bool sourceNumber(std::string_view word, float& value);
// Three numbers from words[first] on.
[[nodiscard]] bool sourceVector(const std::vector<std::string_view>& words, size_t first, Vector3& out);

// "pose <kind> <name> <x y z>", with "turn <degrees>" (about the vertical
// axis) after it where `turnAllowed`: a new pose of the kind, named and
// placed; null with the reason in `problem`. Whether the name is new is the
// caller's to check.
std::unique_ptr<KvPose> sourcePoseLine(const std::vector<std::string_view>& words, bool turnAllowed,
                                       std::string& problem);

} // namespace kv
