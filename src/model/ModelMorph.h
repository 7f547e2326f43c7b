// A model's lip-sync while it speaks: the line's voice sound in the model's
// scene, and the track of the same name turning the time since the line
// started into the eight morph weights of the model's face. The model holds
// at most one; it is pushed into its track's holder list with the model.
#pragma once

#include "core/resource/ResourceOwner.h"
#include "model/anim/MorphTrack.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CurrentTime;
class DataStream;
class Model;
class ResourceEntry;

class ModelMorph final : public ResourceOwner {
public:
    // flags
    static constexpr uint32_t MORPH_PLAYING = 0x2;
    static constexpr uint32_t MORPH_PUSHED = 0x8;
    // The scene's sound channel of voices.
    static constexpr int32_t VOICE_CHANNEL = 1;
    // A voice and its track may differ by this many seconds unremarked.
    static constexpr float LENGTH_TOLERANCE = 0.1f;
    // The latest relative start a save stores, so that a restored start is
    // always read as relative.
    static constexpr double LATEST_SAVED_START = -0.0001;

    // Null, logged "resource is invalid", for a track whose file is
    // unavailable.
    static std::unique_ptr<ModelMorph> create(ResourceEntry& entry, Model& model);
    ~ModelMorph() override;
    ModelMorph(const ModelMorph&) = delete;
    ModelMorph& operator=(const ModelMorph&) = delete;

    // The track's name, which is also the voice's sound file.
    std::string name() const;
    bool playing() const { return (flags & MORPH_PLAYING) != 0; }
    bool pushed() const { return (flags & MORPH_PUSHED) != 0; }
    // The scene sound the line is heard through: "<object>.morph".
    std::string voiceSoundName() const;

    // Into the track's holder list ("Can't push morph [%s] twice").
    bool push();
    void pop();
    // Starts the voice in the model's scene and the lips with it. A voice
    // the scene cannot make does not stop the lips; a track that cannot be
    // loaded does, and takes back the voice it started (nothing else would
    // stop it, and it would keep the model's next line from being made).
    bool play();
    // Stops and deletes the voice; the lips stop.
    bool stop();
    // The weights at the time: false, `out` untouched, when the track cannot
    // be loaded. Once the line is over the weights are 0, and the morph
    // stops itself when its voice has ended too.
    bool update(const CurrentTime& time, MorphFrame& out);
    // Seconds; 0 when the track cannot be loaded.
    double length() const;

    // The save: flags and the start relative to the last time the morph was
    // updated (a line not yet started keeps its relative start).
    [[nodiscard]] int32_t write(DataStream& out) const;

    const char* resourceOwnerName() const override;
    void resourceGone() override { entry_ = nullptr; }

    uint32_t flags = 0;
    // World time the line started; before the first update after a play or
    // a restore, the start relative to that update (0 or less).
    double start = 0.0;

private:
    ModelMorph(ResourceEntry& entry, Model& model) : entry_(&entry), model_(model) {}
    const KvMorphAnimationDataInstance* data() const;

    ResourceEntry* entry_;
    Model& model_;
    // The world time of the last update, which a save measures from.
    double now_ = 0.0;
    // Whether `start` is the world time of the line's beginning yet.
    bool started_ = false;
};

} // namespace kv
