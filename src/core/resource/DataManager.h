// The common face of the data kinds whose files are compiled from editable
// sources (spreadsheets, text files): the kind's extensions, type id and
// title, and its preload, release-all, read, export and compile operations.
// Most data managers are at the same time the resource manager of their kind.
//
// Compiling never produces a file in the game: compiled data ships in the
// packages, so every manager refuses with a message.
#pragma once

#include "core/resource/DataManagerInfo.h"
#include "core/resource/ResourceContext.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

class DataManager {
public:
    DataManager(ResourceContext& context, const DataManagerInfo& info) : context_(context), info_(info) {}
    virtual ~DataManager() = default;
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    const char* sourceExtension() const { return info_.sourceExtension; }
    const char* compiledExtension() const { return info_.compiledExtension; }
    int32_t typeId() const { return info_.typeId; }
    const char* title() const { return info_.title; }
    const char* packageMask() const { return info_.packageMask; }
    const char* auxText() const { return info_.auxText; }
    int32_t auxValue() const { return info_.auxValue; }
    bool enabled() const { return info_.enabled; }
    const char* auxExtension() const { return info_.auxExtension; }
    const char* kindName() const { return info_.kindName; }
    const DataManagerInfo& info() const { return info_; }

    // Reads one resource of the kind from a stream; -1 for the kinds that
    // load only on request.
    [[nodiscard]] virtual int32_t readResource(DataStream& stream, const char* name, int32_t mode);
    // Writes one resource of the kind; 0 for the kinds that do not export.
    [[nodiscard]] virtual int32_t exportResource(DataStream& stream, const char* name);
    [[nodiscard]] virtual int32_t readSingle(DataStream& stream, const char* name, int32_t mode);
    [[nodiscard]] virtual int32_t writeSingle(DataStream& stream, const char* name);
    // Readies the resource database when it is not, then refuses; false.
    [[nodiscard]]
    virtual bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name);
    // Loads what the kind needs at start; true on success.
    [[nodiscard]] virtual bool preload() = 0;
    // Empties the kind.
    virtual void releaseAll() = 0;

protected:
    ResourceContext& dataContext() const { return context_; }

private:
    ResourceContext& context_;
    const DataManagerInfo& info_;
};

} // namespace kv
