// Owner of the two variable stores (`globals`, `locales`) and of the empty
// temporary roots that scripts use as scratch trees ("locales_temp1", ...).
//
// The running engine installs its VariablesCore so that error reports of any
// cell can name the cell by its path in the stores.
#pragma once

#include "core/variables/ScriptGlobals.h"
#include "core/variables/ScriptLocales.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class IniConfig;
class ResourceDB;

class VariablesCore {
public:
    static constexpr int32_t DEFAULT_TEMP_ROOT_COUNT = 10;
    // More scratch roots than any script needs; a larger setting is cut.
    static constexpr int32_t MAX_TEMP_ROOT_COUNT = 1000;

    VariablesCore();
    ~VariablesCore();
    VariablesCore(const VariablesCore&) = delete;
    VariablesCore& operator=(const VariablesCore&) = delete;

    ScriptGlobals& globals() { return *globals_; }
    const ScriptGlobals& globals() const { return *globals_; }
    ScriptLocales& locales() { return *locales_; }
    const ScriptLocales& locales() const { return *locales_; }

    // Loads both stores from their single files in the packages (both are
    // always tried); true when both loaded.
    [[nodiscard]] bool initialize(ResourceDB& resources);
    // Puts the values of the globals that scripts changed back to those of
    // the game's globals file, in place: cells keep their addresses, so
    // scripts' handles stay valid. Cells the file does not have keep their
    // values. False (logged) when the file can't be read.
    [[nodiscard]] bool resetGlobals(ResourceDB& resources);
    // Reads script/temp_vars_count (made, locked, when missing; 10 without
    // a value) as the count of temporary roots.
    void readSettings(IniConfig& settings);

    // The count of temporary roots (the setting script/temp_vars_count, 10
    // without a value); negative counts make none, large ones are cut.
    void setTempRootCount(int32_t count);
    int32_t tempRootCount() const { return tempRootCount_; }
    // Makes the temporary roots named "locales_temp%i" from 1, once; the
    // script registration publishes them.
    void makeTempRoots();
    int32_t madeTempRootCount() const { return static_cast<int32_t>(tempRoots_.size()); }
    ScriptVariable* tempRoot(int32_t index);

    // "globals" followed by the path from the globals root (the root's own
    // name included: globals.root.a.b), else "locales" and the path from the
    // locales root; false for a cell in neither.
    bool pathOf(const ScriptVariable& cell, std::string& out) const;

    // The saved-game block of the persistent globals.
    [[nodiscard]] int32_t write(DataStream& stream) const { return globals_->write(stream); }
    [[nodiscard]] int32_t read(DataStream& stream) { return globals_->read(stream); }

private:
    std::unique_ptr<ScriptGlobals> globals_;
    std::unique_ptr<ScriptLocales> locales_;
    int32_t tempRootCount_ = DEFAULT_TEMP_ROOT_COUNT;
    std::vector<std::unique_ptr<ScriptVariable>> tempRoots_;
};

// The installed core, or null.
VariablesCore* variablesCore();
void installVariablesCore(VariablesCore* core);

// Installs a core for one scope (tests, tools).
class ScopedVariablesCore {
public:
    ScopedVariablesCore() { installVariablesCore(&core_); }
    ~ScopedVariablesCore() { installVariablesCore(nullptr); }
    ScopedVariablesCore(const ScopedVariablesCore&) = delete;
    ScopedVariablesCore& operator=(const ScopedVariablesCore&) = delete;
    VariablesCore* operator->() { return &core_; }
    VariablesCore& get() { return core_; }

private:
    VariablesCore core_;
};

} // namespace kv
