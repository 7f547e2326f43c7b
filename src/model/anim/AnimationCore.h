// The animation side of the engine's cores: the four managers of animation
// data (animations, lip-sync morphs, tracker maps, animation rules), their
// start-up, the release and allocation passes between scenes and the exit.
#pragma once

#include "model/anim/AnimCtrlRulesManager.h"
#include "model/anim/AnimationDataManager.h"
#include "model/anim/AnimationTrackerMapManager.h"
#include "model/anim/MorphDataManager.h"

#include <memory>
#include <string>

namespace kv {

class IniConfig;

class AnimationCore {
public:
    explicit AnimationCore(ResourceContext& context);
    // Destroys the animations, then the morphs, the rules and the maps.
    ~AnimationCore();
    AnimationCore(const AnimationCore&) = delete;
    AnimationCore& operator=(const AnimationCore&) = delete;

    // Preloads the tracker maps and the rules, then reads the head-tracking
    // settings (section tracker); false when a preload failed.
    [[nodiscard]] bool initialize(IniConfig& settings);

    // Before the next scene's resources: releases the animations and morphs
    // nobody holds any more.
    void releaseUnreferenced();
    // After a scene is prepared: loads and allocates every held animation;
    // false when one failed (the others are still allocated).
    [[nodiscard]] bool allocateReferenced();
    // At exit: drops every animation, then empties the morphs, maps and rules.
    void releaseAll();

    AnimationDataManager& animations() { return *animations_; }
    MorphDataManager& morphs() { return *morphs_; }
    AnimationTrackerMapManager& trackerMaps() { return *trackerMaps_; }
    AnimCtrlRulesManager& rules() { return *rules_; }

private:
    std::unique_ptr<AnimationDataManager> animations_;
    std::unique_ptr<MorphDataManager> morphs_;
    std::unique_ptr<AnimationTrackerMapManager> trackerMaps_;
    std::unique_ptr<AnimCtrlRulesManager> rules_;
};

// The animation the debug views follow and its bone (section debug).
struct AnimationDebugSettings {
    std::string animationName = "tollick.mosquito";
    std::string boneName = "root";
};

void readAnimationDebugSettings(const IniConfig& settings);
const AnimationDebugSettings& animationDebugSettings();

} // namespace kv
