// The light records stored with a scene's data (.ms4). The lights live with
// the scenes, above the engine core, so the core's scene data reader owns
// them only as this opaque block and hands their records to the reader the
// scene layer installs. Without one, a file that holds light records is
// refused rather than read without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kv {

class DataStream;

class SceneLightBlock {
public:
    virtual ~SceneLightBlock() = default;

    [[nodiscard]] virtual size_t count() const = 0;
    // The records, one after the other (the count is the caller's); bytes
    // written or the first negative result.
    [[nodiscard]] virtual int32_t write(DataStream& stream) const = 0;
};

// Reads `count` records (checked by the caller against the bytes left) into
// a new block; bytes read, or a negative result with `out` null.
using SceneLightBlockReader = int32_t (*)(DataStream& stream, int32_t count, std::unique_ptr<SceneLightBlock>& out);

void setSceneLightBlockReader(SceneLightBlockReader reader);
[[nodiscard]] SceneLightBlockReader sceneLightBlockReader();

} // namespace kv
