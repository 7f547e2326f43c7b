#include "scene/kinds/RainMapDataManager.h"

#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"

namespace kv {

bool RainMapDataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    ResourceDB& database = dataContext().database;
    if (!database.ready() && !database.initialize())
        return logger().error("Can't compile [%s]: the resource database is not ready", sourcePath.c_str());
    const KvRainMapData made(name);
    MemoryStream header;
    if (made.write(header, true) < 0)
        return logger().error("Can't save Rain %s data to RAM file", name.c_str());
    // The release engine writes no data files: it refuses before the target
    // is opened, so that a header there is not cut to nothing.
    logger().error("Stream save not possible in release exe");
    return logger().error("Fail to save imported rain data to file [%s]", targetPath.c_str());
}

} // namespace kv
