/*
 * Turns waypoint sets into text, runs text sources through the compiler, and releases the sets the
 * manager holds. An import parses its source into a set local to the call and serializes that into
 * a memory stream, so the manager's shared entries take no part in it. It then ends in a reported
 * refusal, which leaves a numbered part as the one input that yields true.
 */
#include "scene/waypoint/WaypointDataManager.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

#include <cstring>

namespace kv {
namespace {

// Sources numbered like "scene#01.txt" are parts the tools gather into
// their scene's source; they compile into nothing of their own.
bool isNumberedWaypointPart(const char* path)
{
    const size_t length = std::strlen(path);
    // In "scene#01.txt", 12 characters long, the dot is at index 8 and the '#' at 5. The two
    // characters between are not checked, and "scene#001.txt" does not match. The length test
    // comes first to keep both indexes inside the string.
    return length > 6 && path[length - 4] == '.' && path[length - 7] == '#';
}

} // namespace

int32_t WaypointDataManager::exportResource(DataStream& stream, const char* name)
{
    ResourceEntry* const entry = findOrCreate(name ? name : "", true);
    ResourceSlot* const slot = entry ? &entry->slot() : nullptr;
    // The order matters: the slot is tested before it is used, and the header is loaded only when
    // it is not there yet.
    if (!slot || (!slot->has(SLOT_HEADER) && !slot->loadHeader(nullptr)) || !slot->data()) {
        logger().error("Can't export to file waypoint resource [%s]", name ? name : "");
        return -1;
    }
    return dataOf(*entry)->print(stream);
}

bool WaypointDataManager::importSource(const char* sourcePath, const char* destinationPath)
{
    if (isNumberedWaypointPart(sourcePath))
        return true;
    ResourceDB& database = dataContext().database;
    if (!database.ready() && !database.initialize())
        return logger().error("Can't compile [%s]: the resource database is not ready", sourcePath);
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    if (!source)
        return logger().error("Can't open waypoint source file [%s]", sourcePath);
    WaypointDataInstance set;
    const int32_t parsed = set.parse(*source, sourcePath);
    if (parsed < 0)
        return logger().error("Can't import waypoint data [%s]", sourcePath);
    MemoryStream compiled;
    if (set.write(compiled) < 0)
        return logger().resourceError("Can't save waypoints[%s] data to RAM file", sourcePath);
    // The release engine writes no data files. It refuses before the
    // destination is opened, so a compiled file already there stays whole.
    logger().error("Stream save not possible in release exe");
    return logger().error("Failed while write waypoints to file [%s]", destinationPath);
}

bool WaypointDataManager::compile(const std::string& sourcePath, const std::string& targetPath,
                                  const std::string& name)
{
    (void)name;
    return importSource(sourcePath.c_str(), targetPath.c_str());
}

void WaypointDataManager::releaseAll()
{
    // Live objects of all allocated sets go first, while every entry still exists; only then does
    // clear() take the entries away. An entry without a loaded set gives null and is passed over.
    for (int32_t i = 0; i < count(); ++i) {
        WaypointDataInstance* const set = dataOf(entryAt(i));
        if (set && set->allocated) {
            set->allocated = false;
            for (int32_t p = 0; p < set->count(); ++p)
                set->at(p).releaseInstance();
        }
    }
    clear();
}

std::unique_ptr<WaypointDataRef> WaypointDataManager::createReference(ResourceEntry& entry, int32_t owner)
{
    if (entry.slot().has(SLOT_UNAVAILABLE))
        logger().error("Can't crate waypoint resources [%s]", entry.name());
    return std::make_unique<WaypointDataRef>(entry, owner);
}

} // namespace kv
