// Stand-in until the model subsystem is built: an animation core without
// animation data, and the settings readers of the model parts.
#pragma once

namespace kv {

class IniConfig;

class AnimationCore {
public:
    bool initialize() { return true; }
    // Marks every animation unloaded, deletes the entries and releases the
    // other animation data.
    void releaseAll() {}
    // Loads the data of every animation the loaded scenes use.
    bool allocateAll();
};

void readAnimationDebugSettings(IniConfig& settings);    // debug

} // namespace kv
