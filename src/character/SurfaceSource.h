// The text source of a physics surface: one value a line, taken by position
// after the first '=' of each line (the keys before it are not compared).
// Blank lines do not count; numbers read as atof reads them; the words
// ("true", "false", the combine modes) must match exactly.
#pragma once

#include <string>
#include <vector>

namespace kv {

struct PhysicsSurface;

// Fills surface from the source file at path; its name becomes the file's
// name without folder and extension. False after the message of the first
// line that fails (a missing line fails as an empty one).
[[nodiscard]] bool importSurfaceSource(const std::string& path, PhysicsSurface& surface);
// The same over lines already trimmed, blank ones dropped; path names the
// file in the message when there is no line.
[[nodiscard]] bool importSurfaceLines(const std::vector<std::string>& lines, const std::string& path,
                                      PhysicsSurface& surface);

} // namespace kv
