/*
 * Owns the managers of animation data and passes start-up, scene changes and exit on to them in a
 * fixed order. It also keeps the process-wide debug settings, which hold their defaults until they
 * are read from the configuration.
 */
#include "model/anim/AnimationCore.h"

#include "core/settings/SettingsAccess.h"
#include "model/anim/TrackerSettings.h"

namespace kv {
namespace {

// Built at the first call, so the reader and the getter share one object whichever runs first.
AnimationDebugSettings& debugSettings()
{
    static AnimationDebugSettings settings;
    return settings;
}

} // namespace

AnimationCore::AnimationCore(ResourceContext& context)
    : animations_(std::make_unique<AnimationDataManager>(context)),
      morphs_(std::make_unique<MorphDataManager>(context)),
      trackerMaps_(std::make_unique<AnimationTrackerMapManager>(context)),
      rules_(std::make_unique<AnimCtrlRulesManager>(context))
{
}

AnimationCore::~AnimationCore()
{
    // Spelled out because members would otherwise be destroyed in reverse order of declaration,
    // with the animations last.
    animations_.reset();
    morphs_.reset();
    rules_.reset();
    trackerMaps_.reset();
}

bool AnimationCore::initialize(IniConfig& settings)
{
    // A failed preload returns at once, leaving the later steps undone.
    if (!trackerMaps_->preload())
        return false;
    if (!rules_->preload())
        return false;
    readHeadTrackingSettings(settings);
    return true;
}

void AnimationCore::releaseUnreferenced()
{
    animations_->releaseUnreferenced();
    morphs_->releaseUnreferenced();
}

bool AnimationCore::allocateReferenced() { return animations_->allocateReferenced(); }

void AnimationCore::releaseAll()
{
    // The animation data stays readable until clear, so instances that still
    // hold it can let go of it there.
    animations_->deallocateAll();
    animations_->clear();
    morphs_->releaseAll();
    trackerMaps_->releaseAll();
    rules_->releaseAll();
}

void readAnimationDebugSettings(const IniConfig& settings)
{
    AnimationDebugSettings& values = debugSettings();
    // Fallbacks come from a fresh object, so reading again without a key restores its default.
    const AnimationDebugSettings defaults;
    values.animationName = readTextSetting(settings, "debug", "debug_animation_name", defaults.animationName.c_str());
    values.boneName = readTextSetting(settings, "debug", "debug_bone_name", defaults.boneName.c_str());
}

const AnimationDebugSettings& animationDebugSettings() { return debugSettings(); }

} // namespace kv
