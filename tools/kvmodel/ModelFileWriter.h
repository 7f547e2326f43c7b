// Writes model data as the engine reads it: the header file (.mh4) and the
// data file (.mx4). The fields a reader checks (magics, type, counts) are
// fields here, so tests can make files that are wrong in one place; element
// and mesh magics and the names are those of the records themselves.
#pragma once

#include "core/resource/kinds/ModelProperty.h"
#include "model/data/KvModel.h"
#include "model/data/KvModelDefault.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class DataStream;

struct ModelFileFields {
    uint32_t headerMagic = KvModel::HEADER_MAGIC;
    int32_t type = KvModel::TYPE_DEFAULT;
    uint32_t propertyMagic = ModelProperty::MAGIC;
    // Counts written in place of the lists' own.
    std::optional<int32_t> elementCount;
    std::optional<int32_t> lightCount;
    std::optional<int32_t> particleCount;
    std::optional<int32_t> zoneCount;
};

// Bytes written or the first negative result. Zones are written sorted by
// name, which the engine's searches need.
[[nodiscard]] int32_t writeModelHeader(const KvModelDefault& model, DataStream& stream,
                                       const ModelFileFields& fields = {});
[[nodiscard]] int32_t writeModelData(const KvModelDefault& model, DataStream& stream,
                                     const ModelFileFields& fields = {});

// `path` (the .mh4) and the .mx4 beside it; false with the reason in error.
bool writeModelFiles(const KvModelDefault& model, const std::string& path, std::string& error);

// The data file's path for a header file's: the extension becomes ".mx4".
std::string modelDataPath(const std::string& headerPath);

// The engine's XML export of a header file (and its data file when present),
// or "" with the reason in error.
std::string dumpModelFile(const std::string& headerPath, std::string& error);

} // namespace kv
