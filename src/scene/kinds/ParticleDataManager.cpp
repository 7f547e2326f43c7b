/*
 * Writes a fixed placeholder line to a compile target, after a purely textual check that the path
 * is relative and has no ".." component. The source path and the name play no part.
 */
#include "scene/kinds/ParticleDataManager.h"

#include "core/stream/FileStream.h"

#include <cstring>

namespace kv {

bool ParticleDataManager::targetInsideData(const std::string& targetPath)
{
    if (targetPath.empty() || targetPath[0] == '/' || targetPath[0] == '\\')
        return false;
    // A drive letter ("c:...") is absolute on the original platform too.
    if (targetPath.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Compares whole components, split at either slash: "a/../b" passes "a", then meets ".." at
    // position 2 and is refused, while "..b" is accepted as an ordinary name.
    while (start <= targetPath.size()) {
        size_t end = targetPath.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = targetPath.size();
        if (targetPath.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool ParticleDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    (void)sourcePath;
    (void)name;
    if (!targetInsideData(targetPath))
        return logger().error("Particle: Can't open file [%s]: the target is outside the data folders",
            targetPath.c_str());
    const std::unique_ptr<FileStream> file = FileStream::create(targetPath);
    if (!file)
        return logger().error("Particle: Can't open file [%s]", targetPath.c_str());
    const auto length = static_cast<int32_t>(std::strlen(PLACEHOLDER_TEXT));
    // A short write or a failed flush also fails the compile, though the target has been created
    // by then.
    if (file->write(PLACEHOLDER_TEXT, length) != length || !file->flush())
        return logger().error("Particle: Can't open file [%s]", targetPath.c_str());
    return true;
}

} // namespace kv
