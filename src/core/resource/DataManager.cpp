/*
 * Supplies the default operations of a data kind, which a manager overrides where its kind does
 * more. The four stream operations touch nothing and return fixed numbers, while compile goes
 * through its checks in order and ends in a logged refusal on each path.
 */
#include "core/resource/DataManager.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/stream/FileStream.h"

namespace kv {

int32_t DataManager::readResource(DataStream& stream, const char* name, int32_t mode)
{
    (void)stream;
    (void)name;
    (void)mode;
    return -1;
}

int32_t DataManager::exportResource(DataStream& stream, const char* name)
{
    (void)stream;
    (void)name;
    return 0;
}

int32_t DataManager::readSingle(DataStream& stream, const char* name, int32_t mode)
{
    (void)stream;
    (void)name;
    (void)mode;
    return 0;
}

int32_t DataManager::writeSingle(DataStream& stream, const char* name)
{
    (void)stream;
    (void)name;
    return 0;
}

bool DataManager::compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name)
{
    (void)targetPath;
    (void)name;
    ResourceDB& database = context_.database;
    // The database is initialized here on demand, a side effect that outlasts the refusal.
    if (!database.ready() && !database.initialize())
        return logger().error("Can't compile [%s]: the resource database is not ready", sourcePath.c_str());
    if (info_.compileRefusal)
        return logger().error("%s", info_.compileRefusal);
    // The source is read although its text is then dropped, so an unreadable source gets its own
    // message.
    const std::unique_ptr<FileStream> source = FileStream::openRead(sourcePath);
    std::string imported;
    if (!source || readStreamText(*source, imported) < 0)
        return logger().error("Can't import %s source [%s]", info_.title, sourcePath.c_str());
    return logger().error("Stream save not possible in release exe");
}

} // namespace kv
