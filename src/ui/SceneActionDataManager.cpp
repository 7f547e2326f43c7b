/*
 * Connects screen-action data to the resource system: it loads entries on demand, makes instances,
 * ties them to their resource, and exports or compiles data. createInstance doesn't register what
 * it makes; push adds the instance to its resource and pop takes it off again, with FLAG_PUSHED
 * changed when those calls succeed. exportResource works from a resource's loaded data, while
 * compile builds its own from a text file and leaves the manager's entries alone.
 */
#include "ui/SceneActionDataManager.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "ui/SceneActionInstance.h"

namespace kv {

KvSceneActionData* SceneActionDataManager::loadedData(ResourceEntry& entry)
{
    ResourceSlot& slot = entry.slot();
    // A header already read is used as it is; loadHeader runs only when the flag is missing.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    return dataOf(entry);
}

std::unique_ptr<SceneActionInstance> SceneActionDataManager::createInstance(ResourceEntry* resource,
                                                                            const std::string& owner)
{
    if (resource && resource->slot().has(SLOT_UNAVAILABLE))
        logger().error("Can't create screen actions resources [%s]", resource->name());
    return std::make_unique<SceneActionInstance>(resource, owner);
}

bool SceneActionDataManager::push(SceneActionInstance& instance)
{
    ResourceEntry* const resource = instance.resource();
    if (!resource || !resource->push(instance))
        return false;
    // Set after the resource has accepted the instance, so a refusal or a missing resource leaves
    // the flags as they were.
    instance.flags |= SceneActionInstance::FLAG_PUSHED;
    return true;
}

bool SceneActionDataManager::pop(SceneActionInstance& instance)
{
    ResourceEntry* const resource = instance.resource();
    // A failure returns before the flag is cleared, so the instance still counts as pushed.
    if (!resource || !resource->pop(instance))
        return false;
    instance.flags &= ~SceneActionInstance::FLAG_PUSHED;
    return true;
}

int32_t SceneActionDataManager::exportResource(DataStream& stream, const char* name)
{
    ResourceEntry* const entry = findOrCreate(name ? name : "", true);
    const KvSceneActionData* const data = entry ? loadedData(*entry) : nullptr;
    // A missing entry, unreadable data and a failed write all give a negative count here, so one
    // message covers them.
    const int32_t written = data ? data->write(stream) : -1;
    if (written < 0) {
        logger().error("Can't export to file screen actions resource [%s]", name ? name : "");
        return -1;
    }
    return written;
}

bool SceneActionDataManager::compile(const std::string& sourcePath, const std::string& targetPath,
                                     const std::string& name)
{
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    if (!source)
        return logger().error("Can't open actions source file [%s]", sourcePath.c_str());
    // Freed on every way out.
    KvSceneActionData data;
    if (data.readText(*source, name) < 0)
        return logger().error("Can't import actions data [%s]", sourcePath.c_str());
    // Building in memory first means a failure up to this point ends the call before the
    // destination is opened.
    MemoryStream compiled;
    if (data.write(compiled) < 0)
        return logger().error("Can't save actions [%s] data to RAM file", name.c_str());
    // The game writes no data files. An existing destination is opened
    // without truncating it, so a compiled file there stays whole, and a
    // missing one is not made (an empty file would shadow the packages').
    const std::unique_ptr<FileStream> target =
        FileStream::open(targetPath, platform::FileAccess::WRITE, platform::FileCreation::OPEN_EXISTING);
    if (!target)
        return logger().error("Can't open actions destination file [%s]", targetPath.c_str());
    // Reached even when all the steps above worked: both messages are logged and `target` gets no
    // bytes.
    logger().error("Stream save not possible in release exe");
    return logger().error("Failed while write actions to file [%s]", targetPath.c_str());
}

} // namespace kv
