/*
 * Holds the two variable stores and the scratch roots, and keeps one shared pointer to the
 * installed core. Both stores are filled by the single-file loader; a reset loads the globals
 * again into a throwaway store and copies values from it into the live tree. The scratch root
 * count has to be set before the roots are made, because a later change doesn't add or remove
 * roots.
 */
#include "core/variables/VariablesCore.h"

#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/variables/NumberText.h"
#include "core/variables/SingleFileLoader.h"

#include <algorithm>

namespace kv {
namespace {

VariablesCore* installedCore = nullptr;

} // namespace

VariablesCore* variablesCore()
{
    return installedCore;
}

void installVariablesCore(VariablesCore* core)
{
    installedCore = core;
}

VariablesCore::VariablesCore()
    : globals_(std::make_unique<ScriptGlobals>()), locales_(std::make_unique<ScriptLocales>())
{
}

VariablesCore::~VariablesCore()
{
    // Only the installed core clears the pointer, so destroying another core leaves the installed
    // one reachable.
    if (installedCore == this)
        installedCore = nullptr;
}

bool VariablesCore::initialize(ResourceDB& resources)
{
    // Two statements, because a single && would skip the locales when the globals fail.
    const bool globalsLoaded = initSubsystemsFromSingleFile(resources, *globals_, 0);
    const bool localesLoaded = initSubsystemsFromSingleFile(resources, *locales_, 0);
    return globalsLoaded && localesLoaded;
}

namespace {

const ScriptVariable* childNamed(const ScriptVariable& parent, const std::string& name)
{
    for (int32_t i = 0; i < parent.childCount(); ++i) {
        const ScriptVariable* child = parent.childAt(i);
        if (child && child->name() == name)
            return child;
    }
    return nullptr;
}

void resetCell(ScriptVariable& cell, const ScriptVariable& original)
{
    // Only persistent cells are copied back. The name is restored after the copy, since the two
    // roots are paired without comparing names.
    if (cell.persistent()) {
        const std::string name = cell.name();
        cell.assignFrom(original);
        cell.setName(name);
        cell.setPersistent(false);
    }
    for (int32_t i = 0; i < cell.childCount(); ++i) {
        ScriptVariable* child = cell.childAt(i);
        if (!child)
            continue;
        if (const ScriptVariable* match = childNamed(original, child->name()))
            resetCell(*child, *match);
    }
}

} // namespace

bool VariablesCore::resetGlobals(ResourceDB& resources)
{
    ScriptGlobals original;
    if (!initSubsystemsFromSingleFile(resources, original, 0) || !original.root())
        return false;
    if (!globals_->root())
        return false;
    resetCell(*globals_->root(), *original.root());
    return true;
}

void VariablesCore::readSettings(IniConfig& settings)
{
    const IniVariable& key = settings.category("script").variable("temp_vars_count", true);
    setTempRootCount(key.hasValue() ? truncateToInt32(leadingNumber(key.value())) : DEFAULT_TEMP_ROOT_COUNT);
}

void VariablesCore::setTempRootCount(int32_t count)
{
    if (count > MAX_TEMP_ROOT_COUNT)
        logger().warning("Temporary variable count %i is cut to %i", count, MAX_TEMP_ROOT_COUNT);
    // A count of 1500 is logged and stored as 1000, while -3 becomes 0 without a warning.
    tempRootCount_ = std::clamp(count, 0, MAX_TEMP_ROOT_COUNT);
}

void VariablesCore::makeTempRoots()
{
    if (!tempRoots_.empty())
        return;
    for (int32_t i = 1; i <= tempRootCount_; ++i)
        tempRoots_.push_back(std::make_unique<ScriptVariable>("locales_temp" + std::to_string(i)));
}

ScriptVariable* VariablesCore::tempRoot(int32_t index)
{
    return index >= 0 && index < madeTempRootCount() ? tempRoots_[static_cast<size_t>(index)].get() : nullptr;
}

bool VariablesCore::pathOf(const ScriptVariable& cell, std::string& out) const
{
    out = "globals";
    if (globals_->root() && globals_->root()->fullPath(cell, out))
        return true;
    // The prefix is set afresh, so nothing from the globals search stays in the path.
    out = "locales";
    if (locales_->root() && locales_->root()->fullPath(cell, out))
        return true;
    out.clear();
    return false;
}

} // namespace kv
