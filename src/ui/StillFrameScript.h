// The script classes of the 2D layer so far: "Image" (the items) and
// "StillFrame" (the item manager), with the globals `stillframe` and
// `window` (the root item, the whole virtual screen).
#pragma once

#include <lua.hpp>

namespace kv {

class StillFrameCore;
struct IntersectionHelperData2D;

namespace bind {
template <typename T>
class ClassBuilder;
} // namespace bind

class StillFrameScriptDataItem;

void registerStillFrameScript(lua_State* L, StillFrameCore& core);

// Member groups of "Image" kept in files of their own.
void addImageAttachMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core);
void addImageScrollMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core);
void addImageParticleMethods(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core);

// IntersectionHelperData2D's `setup` from an item, added where the core
// registers the class.
void addIntersectionItemSetup(bind::ClassBuilder<IntersectionHelperData2D>& rectangle);

} // namespace kv
