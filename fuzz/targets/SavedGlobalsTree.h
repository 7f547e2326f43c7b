// The tree of globals the saved-globals target reads saved values into: one
// cell of every type at several depths, some of them persistent. The seed
// maker saves the same tree, so seeds name paths that exist.
#pragma once

#include "core/variables/ScriptGlobals.h"

namespace kv::fuzz {

void buildSavedGlobalsTree(ScriptGlobals& globals);

} // namespace kv::fuzz
