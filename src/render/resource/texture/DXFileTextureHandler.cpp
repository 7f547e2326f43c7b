/*
 * Turns a plain file into a texture by mapping it whole and reading it in place. inspect() maps it
 * just for the alpha flags, load() to create the texture. Both unmap only after the bytes have
 * been used, since nothing is copied out first.
 */
#include "render/resource/texture/DXFileTextureHandler.h"

#include "core/file/FileMap.h"
#include "core/file/FileMapView.h"

#include <limits>

namespace kv {

namespace {

// The whole file mapped read-only, or an unmapped view.
bool mapWholeFile(const std::string& path, FileMap& map, FileMapView& view)
{
    if (!map.open(path, false))
        return false;
    const int64_t size = map.fileSize();
    // mapView() is given the size as int32_t, so larger files are refused, as are empty ones.
    if (size <= 0 || size > std::numeric_limits<int32_t>::max())
        return false;
    return map.mapView(view, 0, static_cast<int32_t>(size));
}

void unmap(FileMap& map, FileMapView& view)
{
    // A view that was never mapped has nothing to give back.
    if (view.mapped() && !map.unmapView(view))
        return;
    map.close();
}

} // namespace

// The base is built first, so nameOfPath() sees the whole path before it is moved into path_ and
// cut.
DXFileTextureHandler::DXFileTextureHandler(const TextureEnvironment& environment, std::string path)
    : DXTextureHandler(environment, nameOfPath(path), FLAG_HAS_ALPHA), path_(std::move(path))
{
    if (path_.size() > PATH_LIMIT)
        path_.resize(PATH_LIMIT);
}

std::string DXFileTextureHandler::nameOfPath(const std::string& path)
{
    // The folder part goes before the dot is sought, so maps.v2/sky stays sky, and sky.day.dds
    // gives sky.day.
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

void DXFileTextureHandler::inspect()
{
    FileMap map;
    FileMapView view;
    if (mapWholeFile(path_, map, view))
        readAlphaInfo(view.bytes(), static_cast<size_t>(view.size()));
    unmap(map, view);
}

bool DXFileTextureHandler::load()
{
    if (texture() != nullptr)
        return true;
    release();
    FileMap map;
    FileMapView view;
    bool created = false;
    if (mapWholeFile(path_, map, view)) {
        created = createFromMemory(view.bytes(), static_cast<size_t>(view.size()),
            (usageFlags() & USAGE_NO_MIP_FILTER) != 0 ? LOAD_NO_MIP_FILTER : 0);
    }
    unmap(map, view);
    return created;
}

} // namespace kv
