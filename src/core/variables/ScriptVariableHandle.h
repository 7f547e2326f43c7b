// The table behind ScriptVariable::scriptHandle: handles of cells that
// scripts were given, mapped to the cells while they live. Main thread only.
#pragma once

#include <cstdint>

namespace kv {

// Called by a dying cell that had a handle.
void forgetScriptHandle(uint64_t handle);
// Handles that refer to living cells.
int32_t liveScriptHandleCount();

} // namespace kv
