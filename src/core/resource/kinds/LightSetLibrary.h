// The keeper of the light sets that scenes, models and materials share. Light
// sets load only on request, never in bulk; preloading at start leaves the
// library ready and empty. The records and their loading by request are a
// stand-in until the scene subsystem brings them: a request makes a record
// of the requested name with the colours of a new record.
#pragma once

#include "core/resource/DataManager.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Six colours of one light group, red, green, blue on the scale 0 to 1.
struct LightingBlock {
    std::array<float, 3> global {0.0f, 0.0f, 0.0f};
    std::array<float, 3> main {1.0f, 0.0f, 0.0f};
    std::array<float, 3> ambient {0.0f, 0.0f, 0.0f};
    std::array<float, 3> diffuse {1.0f, 0.0f, 0.0f};
    std::array<float, 3> specular {1.0f, 0.0f, 0.0f};
    std::array<float, 3> environment {1.0f, 1.0f, 1.0f};
};

struct LightSet {
    // Material light groups: 0 exterior, 1 interior.
    static constexpr size_t GROUP_COUNT = 2;
    std::string name;
    std::array<LightingBlock, GROUP_COUNT> groups {};
    // The blur offset, in texels, of the soft shadows of models lit by the
    // set; a new record's is that of the shadow settings' default.
    float softShadow = 1.5f;
};

class LightSetLibrary final : public DataManager {
public:
    static constexpr size_t NAME_LIMIT = 127;

    explicit LightSetLibrary(ResourceContext& context);

    [[nodiscard]] int32_t readResource(DataStream& stream, const char* name, int32_t mode) override;
    // Empties the library.
    [[nodiscard]] bool preload() override;
    // Deletes every light set.
    void releaseAll() override;

    // The light set of that name (at most 127 characters), made on first
    // use; null (a script error) for an empty name.
    LightSet* request(std::string_view name, bool quiet);

    int32_t count() const { return static_cast<int32_t>(sets_.size()); }

private:
    // Sorted by name in byte order.
    std::vector<std::unique_ptr<LightSet>> sets_;
};

} // namespace kv
