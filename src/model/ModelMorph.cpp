/*
 * Plays one spoken line on a model: the scene host sounds the voice, while the track gives the
 * mouth weights for the time since the line began. The order is push, play, an update per step,
 * then stop and pop; play and stop refuse to run on a morph that is not pushed. The track is
 * looked up through the resource entry at each use, so an entry that has gone is met as a null
 * track. When track and voice are both over, update ends the line itself through stop.
 */
#include "model/ModelMorph.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/FieldWriter.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelFlags.h"
#include "model/ModelSceneHost.h"
#include "model/anim/MorphDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

std::unique_ptr<ModelMorph> ModelMorph::create(ResourceEntry& entry, Model& model)
{
    if (entry.slot().has(SLOT_UNAVAILABLE)) {
        logger().error("%s[%s]: %s", entry.slot().title(), entry.name(), "resource is invalid");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<ModelMorph>(new ModelMorph(entry, model));
}

ModelMorph::~ModelMorph()
{
    if (pushed())
        pop();
}

std::string ModelMorph::name() const
{
    return entry_ ? entry_->name() : std::string();
}

std::string ModelMorph::voiceSoundName() const
{
    return model_.name() + ".morph";
}

const char* ModelMorph::resourceOwnerName() const
{
    return model_.name().c_str();
}

const KvMorphAnimationDataInstance* ModelMorph::data() const
{
    return entry_ ? MorphDataManager::loadedData(*entry_) : nullptr;
}

bool ModelMorph::push()
{
    if (pushed())
        return logger().error("Can't push morph [%s] twice", model_.name().c_str());
    if (!entry_ || !entry_->push(*this))
        return false;
    // Set only once the entry has accepted the morph, so the destructor does not pop after a
    // failed push.
    flags |= MORPH_PUSHED;
    return true;
}

void ModelMorph::pop()
{
    // The entry may already be gone (resourceGone clears it); the flags below are cleared all the
    // same, so the morph does not go on counting as pushed.
    if (entry_ && pushedIntoResource())
        (void)entry_->pop(*this);
    ownerFlags &= ~OWNER_PUSHED;
    flags &= ~MORPH_PUSHED;
}

bool ModelMorph::play()
{
    if (!pushed())
        return logger().error("Can't play morph [%s]: push first", model_.name().c_str());
    if (playing())
        return logger().error("Morph [%s] already played", model_.name().c_str());
    ModelSceneHost* const host = model_.sceneHost();
    const std::string sound = voiceSoundName();
    if (host && host->startVoiceSound(sound, name())) {
        const KvMorphAnimationDataInstance* const track = data();
        if (!track) {
            // Nobody would stop a voice left behind, and it would keep the
            // model's next line from making its own.
            (void)host->deleteVoiceSound(sound);
            return false;
        }
        // The rate is the share of the line played per second, so its inverse is the length: a
        // rate of 0.5 gives 2 seconds. A mismatch with the voice is only logged.
        const float lip = static_cast<float>(1.0 / track->rate);
        const float voice = static_cast<float>(host->voiceSoundSeconds(sound));
        if (std::fabs(voice - lip) > LENGTH_TOLERANCE) {
            logger().error("The [%s] Lip file (%3.1f sec) and Voice file (%3.1f sec) has DIFFERENT durations",
                name().c_str(), static_cast<double>(lip), static_cast<double>(voice));
        }
    }
    flags |= MORPH_PLAYING;
    start = 0.0;
    started_ = false;
    return true;
}

bool ModelMorph::stop()
{
    if (!pushed())
        return logger().error("Can't stop morph [%s]: push and play first", model_.name().c_str());
    if (!playing())
        return logger().error("Can't stop morph [%s]: not played", model_.name().c_str());
    flags &= ~MORPH_PLAYING;
    // Deleting the voice runs its stop handler, which may give the model its
    // next line and so free this morph: nothing of it is touched after.
    const std::string sound = voiceSoundName();
    if (ModelSceneHost* const host = model_.sceneHost(); host && host->hasVoiceSound(sound))
        (void)host->deleteVoiceSound(sound);
    return true;
}

bool ModelMorph::update(const CurrentTime& time, MorphFrame& out)
{
    const double now = time.world.time;
    now_ = now;
    // The start is relative until the first step makes it the world time
    // of the line's beginning; an absolute start of 0 or less (a line begun
    // as the world clock starts) stays absolute.
    if (!started_) {
        // A restored start of -2.5 at world time 100 becomes 97.5, so the line resumes 2.5 seconds
        // in; a fresh start of 0 becomes 100.
        start = now + std::min(start, 0.0);
        started_ = true;
    }
    const double elapsed = std::max(now - start, 0.0);
    const KvMorphAnimationDataInstance* const track = data();
    if (!track)
        return false;
    // The position in the line as a fraction: a rate of 0.5 after 1.5 seconds gives 0.75.
    const double e = std::min(track->rate * elapsed, 1.0);
    if (e >= 1.0) {
        if (playing()) {
            ModelSceneHost* const host = model_.sceneHost();
            const std::string sound = voiceSoundName();
            // A voice that outlasts its track keeps the line playing with the weights at 0. A
            // missing host or voice counts as ended.
            if (!host || !host->hasVoiceSound(sound) || !host->voiceSoundPlaying(sound))
                (void)stop();
        }
        // stop() may have freed this morph, so from here on only the caller's array is touched, no
        // member.
        out.fill(0.0f);
        return true;
    }
    track->evaluate(e, out);
    // Model::renderUpdate clears this flag when it rebuilds the skins, so it is raised again at
    // each step that yields new weights.
    model_.flags |= ModelFlag::FORCE_SKINS;
    return true;
}

double ModelMorph::length() const
{
    const KvMorphAnimationDataInstance* const track = data();
    return track ? track->length() : 0.0;
}

int32_t ModelMorph::write(DataStream& out) const
{
    const std::string stored = name();
    // A line begun at 97.5 and last updated at 100 is stored as -2.5; one not yet started, with
    // start 0, is stored as -0.0001.
    const double relative = std::min(started_ ? start - now_ : start, LATEST_SAVED_START);
    FieldWriter fields(out);
    // ModelMorphBlock::read expects this order: length, name bytes, flags, start. A length of 0
    // makes it create no morph.
    fields(static_cast<uint8_t>(stored.size()));
    if (!stored.empty())
        fields.bytes(stored.data(), static_cast<int32_t>(stored.size()));
    fields(flags)(relative);
    return fields.result();
}

} // namespace kv
