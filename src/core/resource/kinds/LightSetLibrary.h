// The keeper of the light sets that scenes, models and materials share. Light
// sets load only on request, never in bulk; preloading at start leaves the
// library ready and empty. The records and their loading by request are a
// stand-in until the scene subsystem brings them.
#pragma once

#include "core/resource/DataManager.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

struct LightSet {
    std::string name;
};

class LightSetLibrary final : public DataManager {
public:
    explicit LightSetLibrary(ResourceContext& context);

    [[nodiscard]] int32_t readResource(DataStream& stream, const char* name, int32_t mode) override;
    // Empties the library.
    [[nodiscard]] bool preload() override;
    // Deletes every light set.
    void releaseAll() override;

    int32_t count() const { return static_cast<int32_t>(sets_.size()); }

private:
    std::vector<std::unique_ptr<LightSet>> sets_;
};

} // namespace kv
