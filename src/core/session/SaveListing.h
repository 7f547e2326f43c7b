// The listing of the save folder (the session's saveList): every file whose
// name ends in ".jpg", compared without case, that passes the footer check,
// once per lower-case name, sorted by last-write time and then by name.
#pragma once

#include "core/session/SaveRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class SaveListing {
public:
    // Told the path of each file refused by the footer check (the session
    // calls the script function game_broken_save_file with it).
    using BrokenFileHandler = std::function<void(const std::string& path)>;

    // Forgets the old records and lists `saveFolder` anew. Logs "Find save
    // files ..." first and "Ignore broken save file [%s]" for each broken
    // file; files that do not open are skipped without a message. True in
    // every case; a missing folder gives an empty listing. `onBroken` may be
    // empty.
    [[nodiscard]] bool rebuild(const std::string& saveFolder, const BrokenFileHandler& onBroken);
    void clear() { records_.clear(); }

    int32_t count() const { return static_cast<int32_t>(records_.size()); }
    // Null for an index outside 0..count() - 1.
    SaveRecord* record(int32_t index);
    const SaveRecord* record(int32_t index) const;

    // Inserts at the sorted place: fileTime ascending, then name in byte
    // order. A record equal in both to a listed one is dropped (false).
    [[nodiscard]] bool insert(std::unique_ptr<SaveRecord> record);

private:
    std::vector<std::unique_ptr<SaveRecord>> records_;
};

} // namespace kv
