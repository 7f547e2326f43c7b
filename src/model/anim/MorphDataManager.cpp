/*
 * Gives access to lip-sync tracks held as resources, loading a track's header at its first use. It
 * can also run a text track through parsing and serialisation in memory, and list the .lip names
 * in the resource database.
 */
#include "model/anim/MorphDataManager.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

namespace kv {

const KvMorphAnimationDataInstance* MorphDataManager::loadedData(ResourceEntry& entry)
{
    ResourceSlot& slot = entry.slot();
    // A slot already marked unavailable is not tried again, so a failed track does not cost a load
    // on each request.
    if (!slot.has(SLOT_HEADER) && (slot.has(SLOT_UNAVAILABLE) || !slot.loadHeader(nullptr)))
        return nullptr;
    return dataOf(entry);
}

bool MorphDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    (void)name;
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    if (!source)
        return logger().error("Morph: Can't open file [%s]", sourcePath.c_str());
    std::string text;
    KvMorphAnimationDataInstance imported;
    if (readStreamText(*source, text) < 0 || !parseTrackText(text, imported))
        return logger().error("Fail to import morph data from file [%s]", sourcePath.c_str());
    // Writing to memory still checks that the imported track can be serialised.
    MemoryStream compiled;
    if (imported.write(compiled) < 0)
        return logger().error("Can't save Morph %s data to RAM file", sourcePath.c_str());
    // The game writes no data files: the refusal comes before the target is
    // opened, so a compiled file already there stays whole.
    logger().error("Stream save not possible in release exe");
    return logger().error("Fail to save imported morph data to file [%s]", targetPath.c_str());
}

std::vector<std::string> MorphDataManager::lipFiles() const
{
    ResourceDB& database = dataContext().database;
    // Until the database is ready the list is empty, which looks the same as having no .lip files.
    if (!database.ready())
        return {};
    return database.namesOf(".lip", "");
}

} // namespace kv
