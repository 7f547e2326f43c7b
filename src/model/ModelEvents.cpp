// What a model does with the events its animations fire: sounds, footsteps
// with their dust, particles of its own started and stopped, and actions
// handed to its controller or the scripts.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "core/variables/ScriptVariable.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "model/anim/AnimationInstance.h"

#include <cstdio>
#include <string_view>

namespace kv {

namespace {

// Longer event texts are cut to this many characters before the split, so a long value loses its
// tail.
constexpr size_t MAX_EVENT_TEXT = 127;

struct EventText {
    std::string kind;
    std::string value;
};

// The kind ends at the first '=' that is not the text's first character.
EventText splitEvent(const char* text)
{
    std::string whole = text ? text : "";
    if (whole.size() > MAX_EVENT_TEXT)
        whole.resize(MAX_EVENT_TEXT);
    // "sound=a=b" splits into "sound" and "a=b", since later equals signs stay in the value. A
    // text without one, such as "release_sounds", becomes a kind with an empty value.
    const size_t equals = whole.size() > 1 ? whole.find('=', 1) : std::string::npos;
    if (equals == std::string::npos)
        return {whole, {}};
    return {whole.substr(0, equals), whole.substr(equals + 1)};
}

// Ties a footstep event's value to the bone whose place the sound takes and to the letter that
// ends up in the sound's name.
struct FootstepKind {
    const char* value;
    const char* bone;
    const char* suffix;
};

constexpr FootstepKind FOOTSTEPS[] = {
    {"left", "bip01 l foot", "l"},
    {"right", "bip01 r foot", "r"},
    {"turn", "root", "t"},
};

// A footstep repository variable's text, or the fallback when it is absent;
// an empty variable tree is worth a line for each lookup.
std::string footstepVariable(const std::string& path, const std::string& fallback)
{
    const ScriptVariable* root = modelSettings().scriptVariables ? modelSettings().scriptVariables() : nullptr;
    if (!root || root->childCount() == 0) {
        logger().error("\n\nCan't find script variable [%s.%s]", root ? root->name().c_str() : "", path.c_str());
        return fallback;
    }
    const ScriptVariable* variable = root->find(path);
    // A variable that exists but holds empty text gives that empty text, not the fallback.
    return variable ? variable->asText() : fallback;
}

// The sound group of an instance's event sounds: each instance stops its
// own.
std::string instanceSoundGroup(const AnimationInstance& instance)
{
    // The name is the low 32 bits of the instance's address as eight hex digits, so 0x7F1234ABCD
    // gives "1234ABCD". Playing and stopping must both build it here, or the stop would miss its
    // sounds.
    char group[16];
    (void)std::snprintf(group, sizeof(group), "%08X",
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&instance) & 0xFFFFFFFFu));
    return group;
}

} // namespace

void Model::stopEventSounds(const AnimationInstance& instance)
{
    if (sceneHost_)
        (void)sceneHost_->stopEffectSounds(instanceSoundGroup(instance));
}

// Forcing skips only the visibility test just below; the level and in-view tests still apply. Of
// the known kinds only a particle event acts on leaving, by pausing its particle; the others do
// nothing then.
bool Model::onAnimationEvent(AnimationInstance* instance, const char* text, const CurrentTime& time, bool leaving,
    bool forced)
{
    (void)time;
    if (!forced && (flags & ModelFlag::POTENTIALLY_VISIBLE) == 0)
        return false;
    const EventText event = splitEvent(text);
    const std::string& kind = event.kind;
    const std::string& value = event.value;

    if (!elements_.empty()) {
        const ModelSettings& settings = modelSettings();
        // The first element's level stands for the whole model. Only levels 1 and 2 have settings
        // that drop events, so level 0 keeps them all.
        const int32_t lod = elements_.front().currentLod;
        const auto dropped = [lod](bool lod1On, bool lod2On) {
            return (lod == 1 && !lod1On) || (lod == 2 && !lod2On);
        };
        // A leaving event is let through at any level, so a particle started up close is still
        // paused after the model has dropped to a coarser level.
        if (kind == "particle" && !leaving && dropped(settings.lod1Particles, settings.lod2Particles))
            return false;
        if (kind == "sound" && dropped(settings.lod1Sounds, settings.lod2Sounds))
            return false;
        if (kind == "footstep" &&
            (dropped(settings.lod1Footsteps, settings.lod2Footsteps) ||
                (flags & (ModelFlag::IN_VIEW | ModelFlag::MAIN_CHARACTER)) == 0))
            return false;
    }

    if (kind == "action") {
        if (leaving)
            return true;
        // The controller gets the action first, and the script callback is posted only if it
        // declines.
        if (controllerSlot_ && controllerSlot_->actionEvent(value))
            return true;
        ScriptEvent call("callback_animation_enter");
        if (call.addArg(name()) && call.addArg(value)) {
            call.setLabel("Animation callback");
            if (sceneHost_)
                (void)sceneHost_->postScriptEvent(call);
        }
        call.release();
        return true;
    }
    if (kind == "particle") {
        const std::string particleName = compoundName(value);
        const GameObjectLink particle = sceneHost_ ? sceneHost_->findParticle(particleName) : GameObjectLink {};
        // Without a scene host the link is zero too, so past this check sceneHost_ is known to be
        // set and is used untested.
        if (particle == 0) {
            logger().error("Can't play object [%s] animation event: particle [%s] NOT found.", name().c_str(),
                particleName.c_str());
            return true;
        }
        if (leaving)
            sceneHost_->pauseParticle(particle);
        else
            sceneHost_->restartParticle(particle);
        return true;
    }
    if (kind == "release_sounds") {
        if (!leaving && instance)
            instance->releaseSounds();
        return true;
    }
    if (kind == "sound") {
        if (leaving)
            return true;
        PoseMatrix placement;
        (void)getWorldPose(placement);
        if (instance) {
            // This is the group that stopEventSounds rebuilds from the same instance, which lets
            // it stop these sounds without touching another group's.
            if (sceneHost_)
                (void)sceneHost_->playPositionalSound(instanceSoundGroup(*instance), placement.origin, value);
            instance->playEventSound({value, placement.origin});
        } else if (sceneHost_) {
            (void)sceneHost_->playPositionalSound({}, placement.origin, value);
        }
        return true;
    }
    if (kind == "footstep")
        return leaving || playFootstep(value);
    return logger().error("Invalid animation event code [%s] with arg [%s]", kind.c_str(), value.c_str());
}

// An unknown type is logged as an error. Otherwise the step counts as handled even when no scene
// host is there to play it.
bool Model::playFootstep(const std::string& type)
{
    const FootstepKind* step = nullptr;
    for (const FootstepKind& candidate : FOOTSTEPS)
        if (type == candidate.value)
            step = &candidate;
    if (!step)
        return logger().error("Invalid animation footstep type [%s]", type.c_str());

    PoseMatrix placement;
    const int32_t bone = findBone(step->bone);
    // If the skeleton lacks the foot bone or gives no pose for it, the step sounds at the model's
    // own place.
    if (bone < 0 || !getBoneWorldPose(placement, bone))
        (void)getWorldPose(placement);

    // No physics scene gives the ground a material of its own.
    const std::string material = "default";
    const std::string surface =
        footstepVariable("sounds.footstep-repository.physics-material-remap." + material, material);
    const std::string category = footstepVariable("sounds.footstep-repository.object-category." + name(), "male");
    // With both fallbacks in use, a left step gives "fs_default(male)l_##". Text beyond 399
    // characters is cut off.
    char sound[400];
    (void)std::snprintf(sound, sizeof(sound), "fs_%s(%s)%s_##", surface.c_str(), category.c_str(), step->suffix);
    if (modelSettings().debugLines())
        logger().resourceInfo("Object [%s] footstep sound [%s]", name().c_str(), sound);
    if (sceneHost_)
        (void)sceneHost_->playPositionalSound({}, placement.origin, sound);

    Vector3 camera;
    // The sound needs no camera, but the dust does, so without a host or camera position the step
    // ends here.
    if (!sceneHost_ || !sceneHost_->cameraPosition(camera))
        return true;
    if (length(placement.origin - camera) < modelSettings().maxFootstepsParticlesDistance) {
        // The effect is looked up by the ground material, not by the remapped surface used for the
        // sound. An absent variable gives empty text, which means no dust.
        const std::string effect = footstepVariable("sounds.footstep-repository.particle." + material, {});
        if (!effect.empty())
            (void)sceneHost_->playParticleEffect(effect, placement);
    }
    return true;
}

} // namespace kv
