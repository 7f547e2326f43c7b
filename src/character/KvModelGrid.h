// The path grid as model data of type 2: the model header (uint32 magic,
// uint32 model type, uint32 header word, 48-byte pose) and then the grid's
// body (PathGrid::read). The model data factory makes one for type 2, and
// the path-grid data manager keeps them as its resources.
#pragma once

#include "character/PathGrid.h"
#include "model/data/KvModel.h"

#include <cstdint>
#include <memory>

namespace kv {

class KvModelGrid final : public KvModel {
public:
    static constexpr int32_t MODEL_HEADER_BYTES = 4 + 4 + 4 + static_cast<int32_t>(sizeof(PoseMatrix));

    KvModelGrid() = default;
    ~KvModelGrid() override;

    // The model header, which must name a grid, and the body; bytes read or
    // the first negative result.
    [[nodiscard]] int32_t readModel(DataStream& stream);
    // The whole ".grid" file; bytes written or the first negative result.
    [[nodiscard]] int32_t writeModel(DataStream& stream) const;

    int32_t type() const override { return TYPE_GRID; }
    // The body only with `header` set; 0 otherwise.
    [[nodiscard]] int32_t read(DataStream& stream, bool header, const char* resourceName) override;
    [[nodiscard]] int32_t write(DataStream& stream, bool header) const override;
    bool release() override { return release(nullptr); }
    // Frees the rows and the search nodes, logging the release under the
    // resource-log flag when a name is given.
    bool release(const char* name);

    // What the model data factory makes for type 2.
    static std::unique_ptr<KvModel> make();

    PathGrid grid;
};

} // namespace kv
