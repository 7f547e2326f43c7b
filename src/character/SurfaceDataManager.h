// The physics surface materials of the physics core, by name. Built holding
// only "default"; no compiled surface (.mat) is ever read, so "default" is
// the one surface of a run. Compiling a source checks it and refuses to
// write, as every compile of the game does.
#pragma once

#include "character/PhysicsSurface.h"
#include "core/resource/DataManager.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class SurfaceDataManager final : public DataManager {
public:
    static constexpr const char* DEFAULT_SURFACE = "default";

    explicit SurfaceDataManager(ResourceContext& context);
    ~SurfaceDataManager() override;

    // Nothing to load: true.
    bool preload() override { return true; }
    // Deletes every surface.
    void releaseAll() override { surfaces_.clear(); }
    // Imports the source into a surface named `name` and writes its compiled
    // form to memory, then refuses to save it; false. An existing file at
    // targetPath is neither created, truncated nor written.
    [[nodiscard]] bool compile(const std::string& sourcePath, const std::string& targetPath,
                               const std::string& name) override;

    int32_t count() const { return static_cast<int32_t>(surfaces_.size()); }
    const PhysicsSurface& at(int32_t index) const { return *surfaces_[static_cast<size_t>(index)]; }
    // The surface of that name (byte-wise), or null.
    const PhysicsSurface* find(std::string_view name) const;

private:
    // Inserts at its place in name order.
    void insert(std::unique_ptr<PhysicsSurface> surface);

    std::vector<std::unique_ptr<PhysicsSurface>> surfaces_;
};

} // namespace kv
