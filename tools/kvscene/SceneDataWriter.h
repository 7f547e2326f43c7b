// The compiled forms of a scene's light sets and sky data, made from their
// text sources with the engine's own parsers: a light set file (.ls) is the
// 304-byte record in a packed block, a sky file (.sky) the sixteen 108-byte
// records, not packed. The record's stored name is the light set's name, as
// the engine names it on loading anyway.
#pragma once

#include "core/resource/kinds/KvSkyDataInstance.h"
#include "core/resource/kinds/LightSet.h"
#include "core/stream/MemoryStream.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The bytes of a compiled light set file.
[[nodiscard]] bool writeLightSetFile(const LightSet& set, MemoryStream& out);
// The bytes of a sky file.
[[nodiscard]] bool writeSkyFile(const KvSkyDataInstance& sky, MemoryStream& out);

struct SceneSourceResult {
    MemoryStream bytes;
    // What the engine's parser reported about the source (one line each);
    // the bytes are made all the same, with the values it could not read
    // left at their defaults.
    std::vector<std::string> problems;
    bool written = false;
};

// Compiles a light set source into the .ls bytes of the light set `name`.
SceneSourceResult compileLightSetSource(std::string_view text, std::string_view name);
// Compiles a sky source into the .sky bytes; `sourceName` names it in the
// parser's reports.
SceneSourceResult compileSkySource(std::string_view text, std::string_view sourceName);

// Writes the bytes to `path` through a replacement file, so a failed write
// leaves a file that was there whole; false, with the reason in `error`.
[[nodiscard]] bool writeSceneDataFile(MemoryStream& bytes, const std::string& path, std::string& error);

} // namespace kv
