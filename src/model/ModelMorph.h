// A model's voice with its lip-sync. For now the morph plays its voice
// through the model's scene and keeps its length; the lip-sync itself is not
// read, so the eight morph channel values it drives stay at rest.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class ModelSceneHost;

class ModelMorph {
public:
    // flags
    static constexpr uint32_t MORPH_PUSHED = 0x1;
    static constexpr uint32_t MORPH_PLAYING = 0x2;
    // A voice its scene cannot play or time lasts this long.
    static constexpr float UNTIMED_VOICE_SECONDS = 1.0f;
    static constexpr size_t MORPH_CHANNELS = 8;

    // Null for an empty name.
    static std::unique_ptr<ModelMorph> create(const std::string& name);

    const std::string& name() const { return name_; }
    bool playing() const { return (flags & MORPH_PLAYING) != 0; }
    bool pushed() const { return (flags & MORPH_PUSHED) != 0; }

    void push() { flags |= MORPH_PUSHED; }
    void pop() { flags &= ~MORPH_PUSHED; }
    // Starts the voice of the morph's name through the host (without one,
    // or when the host does not play voices, the voice is only timed).
    bool play(ModelSceneHost* host);
    void stop() { flags &= ~MORPH_PLAYING; }
    // Seconds.
    float length() const { return length_; }
    // Moves the playback on; it ends once its length has passed. The morph
    // channel values are written every step.
    void advance(double seconds, std::array<float, MORPH_CHANNELS>& values);

    uint32_t flags = 0;

private:
    explicit ModelMorph(std::string name) : name_(std::move(name)) {}

    std::string name_;
    float length_ = 0.0f;
    double position_ = 0.0;
};

} // namespace kv
