// The text members of the script class "Image": setting texts, their
// width, styles and the automatic width and height switches.
#pragma once

namespace kv {

class StillFrameCore;
class StillFrameScriptDataItem;

namespace bind {
template <typename T>
class ClassBuilder;
} // namespace bind

void addItemTextMembers(bind::ClassBuilder<StillFrameScriptDataItem>& image, StillFrameCore& core);

} // namespace kv
