#include "character/SurfaceDataManager.h"

#include "character/SurfaceSource.h"
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace kv {

namespace {

// Whether the compiled file could be written, found without creating or
// truncating anything: an existing file must open for writing as it is; a
// missing one needs its folder.
bool destinationWritable(const std::string& path)
{
    if (path.empty())
        return false;
    if (platform::fileExists(path))
        return FileStream::open(path, platform::FileAccess::WRITE, platform::FileCreation::OPEN_EXISTING) != nullptr;
    FilePath folder(path);
    if (folder.count() <= 1)
        return !folder.absolute();
    return platform::directoryExists(folder.join(folder.count() - 1));
}

} // namespace

SurfaceDataManager::SurfaceDataManager(ResourceContext& context) : DataManager(context, dataManagerInfo(DATA_SURFACES))
{
    releaseAll();
    insert(std::make_unique<PhysicsSurface>(PhysicsSurface::named(DEFAULT_SURFACE)));
}

SurfaceDataManager::~SurfaceDataManager() = default;

const PhysicsSurface* SurfaceDataManager::find(std::string_view name) const
{
    const auto at = std::lower_bound(surfaces_.begin(), surfaces_.end(), name,
                                     [](const auto& surface, std::string_view key) { return surface->name < key; });
    return at != surfaces_.end() && (*at)->name == name ? at->get() : nullptr;
}

void SurfaceDataManager::insert(std::unique_ptr<PhysicsSurface> surface)
{
    const auto at = std::lower_bound(surfaces_.begin(), surfaces_.end(), surface->name,
                                     [](const auto& held, const std::string& key) { return held->name < key; });
    surfaces_.insert(at, std::move(surface));
}

bool SurfaceDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    PhysicsSurface surface = PhysicsSurface::named(name);
    if (!importSurfaceSource(sourcePath, surface))
        return logger().error("Can't compile physics surface [%s]: Internal structure error", sourcePath.c_str());
    MemoryStream compiled;
    if (surface.writeCompiled(compiled) < 0)
        return logger().error("Can't save physics surface [%s] data to RAM file", surface.name.c_str());
    if (!destinationWritable(targetPath))
        return logger().error("Can't save physics surface to [%s]: IO error", targetPath.c_str());
    // The release engine writes no data files; the compiled bytes stay in
    // memory and whatever the target held stays whole.
    logger().error("Stream save not possible in release exe");
    return logger().error("Can't save physics surface to [%s]: IO write error", targetPath.c_str());
}

} // namespace kv
