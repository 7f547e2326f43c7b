// The two ways a data kind is filled from the packages: from one single file
// (the variable stores' globals.ptxt4 and locale.ptxt4), or from every file of
// its compiled extension.
//
// `Manager` is any data kind that answers the descriptor questions
// (auxExtension, kindName, packageMask, compiledExtension, title) and reads
// with readSingle / readResource (stream, name, flag): every DataManager, and
// the variable stores.
#pragma once

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>
#include <string>

namespace kv {

// Loads the kind's single file into a memory stream and hands it to
// readSingle. False, logged, when the file is missing or unreadable.
template <typename Manager>
[[nodiscard]] bool loadSingleFileData(ResourceDB& resources, Manager& manager, int32_t flag)
{
    MemoryStream stream;
    const std::string name = manager.kindName();
    if (!resources.loadByMask(name, manager.auxExtension(), manager.packageMask(), stream))
        return logger().error("Expected single file data for package [%s]", manager.title());
    if (manager.readSingle(stream, name.c_str(), flag) >= 0)
        return true;
    const PackageFileId id = resources.packages().find(manager.auxExtension(), name, manager.packageMask());
    std::string fileName = resources.fileName(id);
    if (fileName.empty())
        fileName = "invalid";
    return logger().error("Can't read single file data from package [%s](file [%s])", manager.title(),
                          fileName.c_str());
}

// A kind with a single file loads that file; any other reads every file of
// its compiled extension in the database's order, trying them all. False
// when anything was logged.
template <typename Manager>
[[nodiscard]] bool initSubsystemsFromSingleFile(ResourceDB& resources, Manager& manager, int32_t flag)
{
    const std::string auxExtension = manager.auxExtension();
    const std::string kindName = manager.kindName();
    if (!auxExtension.empty() && !kindName.empty()) {
        if (loadSingleFileData(resources, manager, flag))
            return true;
        return logger().error("Can't initialize %s from single file", manager.title());
    }
    bool good = true;
    const FilePackageDBData& packages = resources.packages();
    const int32_t count = packages.fileCount(manager.compiledExtension(), manager.packageMask());
    for (int32_t n = 0; n < count; ++n) {
        const PackageFileId id = packages.fileAt(manager.compiledExtension(), n, manager.packageMask());
        const std::string name = resources.fileName(id);
        MemoryStream stream;
        if (!resources.load(id, stream))
            good = logger().error("Skip resource [%s]", name.c_str());
        else if (manager.readResource(stream, name.c_str(), flag) < 0)
            good = logger().error("Can't read resource [%s] data", name.c_str());
    }
    return good;
}

} // namespace kv
