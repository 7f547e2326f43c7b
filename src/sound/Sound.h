// A named sound of a channel, made from a sound source. While it plays it
// holds a playback instance of its source; it registers with the source for
// as long as it lives. It carries a volume in percent, scaled by the channel
// and master volumes and, when attenuated, by its distance to the listener;
// a 3D parameter record and a position; a fade envelope that can start, fade
// and end it; the script events onPlay and onStop; and a save record.
//
// A sound is a game object: a scene's sounds are kept in the object
// repository and saved there (kind sound, no scene, the channel for subtype,
// the source's resource name for name, the save record for body), and their
// scene keeps their links in its lists; global sounds take no slot and are
// never saved. Its own name, which scripts see, is the
// one it was created with.
//
// Scripts hold sounds by id, so a deleted sound is an error in the script,
// not a dangling pointer.
#pragma once

#include "core/object/GameObject.h"
#include "platform/audio/AudioTypes.h"
#include "sound/SoundScript.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class CurrentTime;
class DataStream;
class SoundSource;
class SoundThread;
struct SoundContext;

inline constexpr uint32_t SOUND_LOOP = 0x1;
inline constexpr uint32_t SOUND_PLAYING = 0x2;
inline constexpr uint32_t SOUND_CONNECTED = 0x4;
inline constexpr uint32_t SOUND_REGISTERED = 0x8;
inline constexpr uint32_t SOUND_IN_EVENT = 0x10;
inline constexpr uint32_t SOUND_MUTED = 0x20;
inline constexpr uint32_t SOUND_3D = 0x40;
inline constexpr uint32_t SOUND_PLACED = 0x80;
inline constexpr uint32_t SOUND_POSITIONAL = 0x100;
inline constexpr uint32_t SOUND_POSITION_CHANGED = 0x200;
inline constexpr uint32_t SOUND_OTHER_3D_CHANGED = 0x400;
inline constexpr uint32_t SOUND_RESTORE = 0x800;
inline constexpr uint32_t SOUND_VOLUME_REAPPLIED = 0x1000;
inline constexpr uint32_t SOUND_RELEASE_AFTER_PLAYING = 0x2000;
inline constexpr uint32_t SOUND_AUTORELEASE = 0x4000;
inline constexpr uint32_t SOUND_DELETE_PENDING = 0x8000;
inline constexpr uint32_t SOUND_ATTENUATED = 0x100000;

// The flags a saved sound never keeps: its connection, registration, event
// and mute state belong to the running game.
inline constexpr uint32_t SOUND_RUNTIME_FLAGS = SOUND_CONNECTED | SOUND_REGISTERED | SOUND_IN_EVENT | SOUND_MUTED;

// The simulation mode bit that lets a sound take a buffer even when its
// source is out of preallocated ones.
inline constexpr int32_t SOUND_SIMULATE_FORCE_ALLOCATION = 2;

class Sound final : public GameObject {
public:
    static constexpr float UNSET_VOLUME = -1.0f;
    // Moves of a placed sound shorter than this are not sent.
    static constexpr float MIN_MOVE = 0.05f;
    // While a sound waits for its envelope, a longer game frame counts as
    // SHORT_WAIT_DELTA, so the sound does not skip its start; while it fades
    // in, as this long, so it does not skip its fade. A frame cut into
    // sub-steps counts as the one frame it is.
    static constexpr double LONG_WAIT_DELTA = 0.1;
    static constexpr double SHORT_WAIT_DELTA = 0.01;
    // The device's silence, in hundredths of a decibel.
    static constexpr int32_t SILENT_VOLUME = -10000;
    // The 3D parameters' record size.
    static constexpr uint32_t PARAMETERS_3D_SIZE = 64;

    Sound(SoundContext& context, SoundSource& source, const std::string& name, bool loop, bool want3D);
    ~Sound() override;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // GameObject: the channel is the subtype. A sound names no scene: the
    // scene whose lists hold it saves its link there.
    int32_t type() const override { return OBJECT_SOUND; }
    int32_t subtype() const override { return channel(); }
    int32_t sceneIndex() const override { return 0; }

    // The live sound of an id, or null.
    static Sound* byId(uint64_t id);
    uint64_t id() const { return id_; }

    // The own name; the object's name (GameObject::name) is the resource's.
    const std::string& name() const override { return name_; }
    const std::string& resourceName() const { return GameObject::name(); }
    // "AUTO-<channel>-<8 hex digits>", unique among live sounds.
    void makeAutoName();
    int32_t channel() const;
    SoundSource& source() const { return source_; }
    SoundThread* thread() const { return thread_; }
    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }
    float volume() const { return volume_; }
    const platform::Buffer3DParameters& parameters3D() const { return parameters3D_; }
    platform::Buffer3DParameters& parameters3D() { return parameters3D_; }
    SoundScript& script() { return *script_; }
    const SoundScript& script() const { return *script_; }

    [[nodiscard]] bool push();
    [[nodiscard]] bool pop();
    [[nodiscard]] bool release();
    [[nodiscard]] bool connect(bool forceAllocation, double time);
    [[nodiscard]] bool disconnect();

    // Plays from the beginning (a playing sound restarts); autorelease makes
    // it delete itself once it no longer plays.
    [[nodiscard]] bool play(bool forceAllocation, bool autorelease);
    // Stops and gives the playback instance back; false, silent, when the
    // sound neither holds one nor is muted. Notify calls onStop.
    [[nodiscard]] bool stop(bool notify);

    // The volume in percent; attenuated sounds are first scaled by their
    // distance to the listener. A silent result mutes a playing sound (it
    // gives its instance back), an audible one unmutes it.
    [[nodiscard]] bool setVolume(float percent);
    // Applies the stored volume again to a playing sound.
    [[nodiscard]] bool updateVolume();
    // The distance factor of an attenuated sound, 1 for others.
    float attenuation() const;

    [[nodiscard]] bool setPosition(const platform::AudioVector& position, bool immediate);
    void apply3D(bool immediate);
    [[nodiscard]] bool teleportToWaypoint(const char* waypoint);

    void startBlend(double fadeIn, double start);
    void fadeOut(double seconds);

    // The per-frame step: restores, starts and stops the sound by its
    // envelope and its buffer; deletes an autorelease sound that ended.
    [[nodiscard]] bool simulate(const CurrentTime& time, int32_t mode) override;
    // The fixed-step update after simulate: a sound that follows another
    // object through its parent link moves to the origin of the placement
    // the link gives, when it gives one. True.
    bool update(const CurrentTime& time, int32_t mode) override;
    // The resource's length in seconds (opens the source when needed), 0
    // when it cannot be opened.
    double duration();

    // The save record: 3D parameters, flags, volume, own name, envelope and
    // event handlers. Bytes moved or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    // A sound read is neither connected nor registered and restarts at its
    // next simulation when it was playing.
    [[nodiscard]] int32_t read(DataStream& in) override;

private:
    void callEvent(int32_t event);
    void muteOrUnmute(int32_t hundredths);

    SoundContext& context_;
    SoundSource& source_;
    uint64_t id_;
    uint32_t flags_ = 0;
    double resumeTime_ = 0.0;
    // The frame the long-frame rule of the fade counts in: a frame the scene
    // cuts into sub-steps moves a fade no further than an uncut one.
    double fadeFrameEnd_ = 0.0;
    double fadeFrameLength_ = 0.0;
    double fadeFrameTaken_ = 0.0;
    bool fadeFrameContinues_ = false;
    float volume_ = 100.0f;
    std::string name_;
    SoundThread* thread_ = nullptr;
    platform::Buffer3DParameters parameters3D_;
    std::unique_ptr<SoundScript> script_;
};

} // namespace kv
