// The keeper of the light sets that scenes, models, materials and lights
// share. A light set is loaded from its compiled file (.ls) the first time
// its name is requested and kept until the library is emptied, so every
// holder of a LightSet pointer shares one record; the pointers die with a
// reset, and holders request again afterwards. Light sets load only on
// request, never in bulk. The library supplies the built-in light sets
// "selection_default", "default" and "lsdefaultsprite" when the packages
// hold no files of those names.
#pragma once

#include "core/resource/DataManager.h"
#include "core/resource/kinds/LightSet.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

class LightSetLibrary final : public DataManager {
public:
    static constexpr size_t NAME_LIMIT = NAME_CAPACITY - 1;
    // Appended to the file name when the fixed-function pipeline draws.
    static constexpr const char* FIXED_PIPELINE_SUFFIX = "-ffp";
    // No compiled light set is anywhere near this once unpacked.
    static constexpr uint32_t MAX_FILE_SIZE = 1u << 20;

    // The video settings' current detail level; 0 selects the fixed pipeline.
    using DetailLevel = std::function<int32_t()>;

    explicit LightSetLibrary(ResourceContext& context);

    [[nodiscard]] int32_t readResource(DataStream& stream, const char* name, int32_t mode) override;
    // Installs the built-in light sets (installDefaults); true.
    [[nodiscard]] bool preload() override;
    // Deletes every light set.
    void releaseAll() override;
    // Parses the source and refuses to write the compiled file, which ships
    // in the packages; an existing file at the target stays as it was.
    [[nodiscard]]
    bool compile(const std::string& sourcePath, const std::string& targetPath, const std::string& name) override;

    // The light set of that name (at most 127 characters), loaded on first
    // use; null when it has no file or the name is empty (a script error).
    // A null name asks for "default". Quiet requests log no missing file.
    LightSet* request(const char* name, bool quiet);
    LightSet* request(std::string_view name, bool quiet);
    // Fills `record` from the compiled file of `name`; false when there is
    // none or it is unreadable. Refresh loads are refused.
    [[nodiscard]] bool load(LightSet& record, std::string_view name, bool refresh, bool quiet);
    // Empties the library and installs the built-in light sets.
    void installDefaults();

    void setDetailLevel(DetailLevel detailLevel) { detailLevel_ = std::move(detailLevel); }
    int32_t count() const { return static_cast<int32_t>(sets_.size()); }

    // A compiled file's content: a packed block (or raw bytes) starting with
    // the record. False, logged with `fileName`, when it is empty or cannot
    // be unpacked.
    [[nodiscard]] static bool readCompiled(DataStream& file, LightSet& record, const std::string& fileName);

private:
    // Where `name` is or belongs in the sorted array.
    std::vector<std::unique_ptr<LightSet>>::iterator position(std::string_view name);
    void insert(std::unique_ptr<LightSet> set);

    // Sorted by name in unsigned byte order.
    std::vector<std::unique_ptr<LightSet>> sets_;
    DetailLevel detailLevel_;
};

} // namespace kv
