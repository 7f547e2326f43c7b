/*
 * Plugs quests into the common resource manager: start-up loading goes through the single-file
 * loader, a stream is read by the base class's header reader, and compiling is refused with a
 * logged error.
 */
#include "story/QuestDataManager.h"

#include "core/log/Logger.h"
#include "core/variables/SingleFileLoader.h"

namespace kv {

bool QuestDataManager::preload()
{
    return initSubsystemsFromSingleFile(dataContext().database, *this, 0);
}

int32_t QuestDataManager::readResource(DataStream& stream, const char* name, int32_t mode)
{
    (void)mode;
    return readHeaderFrom(stream, name);
}

bool QuestDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    (void)targetPath;
    (void)name;
    return logger().resourceError("Fail to compile quest data from file [%s]", sourcePath.c_str());
}

} // namespace kv
