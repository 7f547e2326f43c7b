// One sound resource of one channel: the shared decoder of its ".ogg" file,
// the sounds registered with it, and its playback instances, each with one
// device buffer. Static sounds that play several times at once share their
// samples by duplicating the first instance's buffer; a released static
// instance stays cached a few seconds for reuse.
#pragma once

#include "sound/OggSoundData.h"
#include "sound/SoundBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Sound;
class SoundSource;
struct SoundContext;

// A playback instance ("thread" in the messages and settings).
class SoundThread {
public:
    SoundThread(SoundContext& context, SoundSource& source, bool want3D);
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    SoundSource& source() const { return source_; }
    SoundBuffer& buffer() const { return *buffer_; }

    [[nodiscard]] bool allocate();
    [[nodiscard]] bool rewind(double time);
    // A new instance sharing this one's samples; null (logged) when it
    // cannot be duplicated.
    std::unique_ptr<SoundThread> duplicate();
    [[nodiscard]] bool service();

private:
    SoundContext& context_;
    SoundSource& source_;
    std::unique_ptr<SoundBuffer> buffer_;
};

// The sound thread services and closes sources while the main thread adds,
// removes and plays their instances: every member that reads or changes the
// instances, the buffers or the decoder takes the engine lock (a recursive
// one, so callers that hold it already may call them).
class SoundSource {
public:
    // Idle sources close after more than this many seconds of game time.
    static constexpr double IDLE_CLOSE_SECONDS = 30.0;

    SoundSource(SoundContext& context, int32_t channel, const std::string& resourceName,
                const std::string& aliasPath);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    const std::string& resourceName() const { return resourceName_; }
    const std::string& aliasPath() const { return aliasPath_; }
    int32_t channel() const { return channel_; }
    OggSoundData& decoder() { return decoder_; }
    bool isOpen() const;
    double lastUsed() const { return lastUsed_; }

    [[nodiscard]] bool open();
    [[nodiscard]] bool close();
    // Opens when needed; 0 when it cannot be opened.
    double duration();

    SoundThread* acquireThread(bool want3D, bool forceAllocation);
    [[nodiscard]] bool releaseThread(SoundThread* thread);
    [[nodiscard]] bool removeThread(size_t index);
    [[nodiscard]] bool pushInstance(Sound* sound);
    [[nodiscard]] bool popInstance(Sound* sound);
    [[nodiscard]] bool allocateThreads();
    [[nodiscard]] bool deallocateThreads();
    void service(double now);

    size_t threadCount() const;
    SoundThread* thread(size_t index) const { return threads_[index].get(); }
    size_t instanceCount() const { return instances_.size(); }

    // For the repository's pass: whether the repository preallocates buffers.
    void setPreallocation(const bool* preallocation) { preallocation_ = preallocation; }

private:
    SoundContext& context_;
    std::string aliasPath_;
    std::string resourceName_;
    std::vector<Sound*> instances_;
    int32_t channel_;
    std::vector<std::unique_ptr<SoundThread>> threads_;
    OggSoundData decoder_;
    double lastUsed_ = 0.0;
    const bool* preallocation_ = nullptr;
};

} // namespace kv
