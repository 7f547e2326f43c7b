// The words of the audio device: result values, flags and records in
// DirectSound's shape, so the sound system above speaks the device's
// language unchanged. Values are DirectSound's own.
#pragma once

#include <cstdint>

namespace kv::platform {

using AudioResult = int32_t;

// Results have the shape of an HRESULT, whose top bit marks failure. The hex literals are
// unsigned, so the cast to int32_t is what makes them negative: 0x8878000A becomes -2005401590.
inline constexpr AudioResult DS_OK = 0;
inline constexpr AudioResult DSERR_ALLOCATED = static_cast<int32_t>(0x8878000A);
inline constexpr AudioResult DSERR_CONTROLUNAVAIL = static_cast<int32_t>(0x8878001E);
inline constexpr AudioResult DSERR_INVALIDPARAM = static_cast<int32_t>(0x80070057);
inline constexpr AudioResult DSERR_INVALIDCALL = static_cast<int32_t>(0x88780032);
inline constexpr AudioResult DSERR_GENERIC = static_cast<int32_t>(0x80004005);
inline constexpr AudioResult DSERR_PRIOLEVELNEEDED = static_cast<int32_t>(0x88780046);
inline constexpr AudioResult DSERR_OUTOFMEMORY = static_cast<int32_t>(0x8007000E);
inline constexpr AudioResult DSERR_BADFORMAT = static_cast<int32_t>(0x88780064);
inline constexpr AudioResult DSERR_UNSUPPORTED = static_cast<int32_t>(0x80004001);
inline constexpr AudioResult DSERR_NODRIVER = static_cast<int32_t>(0x88780078);
inline constexpr AudioResult DSERR_ALREADYINITIALIZED = static_cast<int32_t>(0x88780082);
inline constexpr AudioResult DSERR_NOAGGREGATION = static_cast<int32_t>(0x80040110);
inline constexpr AudioResult DSERR_BUFFERLOST = static_cast<int32_t>(0x88780096);
inline constexpr AudioResult DSERR_OTHERAPPHASPRIO = static_cast<int32_t>(0x887800A0);
inline constexpr AudioResult DSERR_UNINITIALIZED = static_cast<int32_t>(0x887800AA);
inline constexpr AudioResult DSERR_BUFFERTOOSMALL = static_cast<int32_t>(0x887800B4);
inline constexpr AudioResult DSERR_DS8_REQUIRED = static_cast<int32_t>(0x887800BE);

// Only the sign counts, so a positive result passes as success just as DS_OK does.
inline bool audioSucceeded(AudioResult result) { return result >= 0; }

// Cooperative levels.
inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;
// The levels are plain numbers, not bits: 3 is also 1 | 2, so compare a level whole instead of
// masking it.
inline constexpr uint32_t DSSCL_EXCLUSIVE = 3;
inline constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// Device capability flags.
inline constexpr uint32_t DSCAPS_PRIMARYMONO = 0x1;
// These are single bits to be combined: stereo with 16 bit is 0x2 | 0x8 = 0xA.
inline constexpr uint32_t DSCAPS_PRIMARYSTEREO = 0x2;
inline constexpr uint32_t DSCAPS_PRIMARY8BIT = 0x4;
inline constexpr uint32_t DSCAPS_PRIMARY16BIT = 0x8;
inline constexpr uint32_t DSCAPS_CONTINUOUSRATE = 0x10;
inline constexpr uint32_t DSCAPS_EMULDRIVER = 0x20;
inline constexpr uint32_t DSCAPS_CERTIFIED = 0x40;
// The secondary format bits are the primary ones shifted left by eight: 0x1 becomes 0x100, 0x8
// becomes 0x800.
inline constexpr uint32_t DSCAPS_SECONDARYMONO = 0x100;
inline constexpr uint32_t DSCAPS_SECONDARYSTEREO = 0x200;
inline constexpr uint32_t DSCAPS_SECONDARY8BIT = 0x400;
inline constexpr uint32_t DSCAPS_SECONDARY16BIT = 0x800;

// Buffer capability flags.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr uint32_t DSBCAPS_STATIC = 0x2;
inline constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x4;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
// voiceGains() tests this bit; without it a voice's 3D parameters are ignored and both sides get
// the plain volume.
inline constexpr uint32_t DSBCAPS_CTRL3D = 0x10;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
inline constexpr uint32_t DSBCAPS_CTRLFX = 0x200;
inline constexpr uint32_t DSBCAPS_STICKYFOCUS = 0x4000;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
inline constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x1;

inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x2;
// Differs from DSBPLAY_LOOPING, whose value 0x1 means playing in a status. A looping buffer that
// plays reports 0x1 | 0x4 = 0x5.
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Volumes are in hundredths of a decibel, so this is -100 dB; volumeGain() turns it into exact
// silence.
inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;

inline constexpr uint32_t DSBSIZE_MIN = 4;
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// 3D application: at once, or kept until commitDeferredSettings.
inline constexpr uint32_t DS3D_IMMEDIATE = 0;
// AudioMixer::setListener() tests for this value alone and applies the parameters at once for any
// other.
inline constexpr uint32_t DS3D_DEFERRED = 1;

// The position is in world coordinates; voiceGains() subtracts the listener's position and uses
// the listener's orientation.
inline constexpr uint32_t DS3DMODE_NORMAL = 0;
// The position is already relative to the listener, so +x is to the right whichever way the
// listener faces.
inline constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
// A 3D voice in this mode plays like a 2D one, with neither distance nor pan applied.
inline constexpr uint32_t DS3DMODE_DISABLE = 2;

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The sample rates a buffer may declare.
inline constexpr uint32_t AUDIO_MAX_SAMPLE_RATE = 200'000;
// At an output rate of 44100 these limits make the mixer step between about 0.0023 and 4.54 voice
// frames per output frame.
inline constexpr uint32_t AUDIO_MIN_SAMPLE_RATE = 100;

struct AudioVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const AudioVector&) const = default;
};

// WAVEFORMATEX without its extra bytes.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    // Bytes of one frame over all channels, 4 for 16-bit stereo; sampleAt() uses it as its stride.
    uint16_t blockAlign = 0;
    // sampleAt() reads 8 as unsigned bytes and any other value as signed 16-bit.
    uint16_t bitsPerSample = 0;
    bool operator==(const WaveFormat&) const = default;
};

// DSCAPS, field by field.
struct AudioCaps {
    uint32_t flags = 0;
    uint32_t minSecondarySampleRate = 0;
    uint32_t maxSecondarySampleRate = 0;
    uint32_t primaryBuffers = 0;
    uint32_t maxHwMixingAllBuffers = 0;
    uint32_t maxHwMixingStaticBuffers = 0;
    uint32_t maxHwMixingStreamingBuffers = 0;
    uint32_t freeHwMixingAllBuffers = 0;
    uint32_t freeHwMixingStaticBuffers = 0;
    uint32_t freeHwMixingStreamingBuffers = 0;
    uint32_t maxHw3DAllBuffers = 0;
    uint32_t maxHw3DStaticBuffers = 0;
    uint32_t maxHw3DStreamingBuffers = 0;
    uint32_t freeHw3DAllBuffers = 0;
    uint32_t freeHw3DStaticBuffers = 0;
    uint32_t freeHw3DStreamingBuffers = 0;
    uint32_t totalHwMemBytes = 0;
    uint32_t freeHwMemBytes = 0;
    uint32_t maxContigFreeHwMemBytes = 0;
    uint32_t unlockTransferRateHwBuffers = 0;
    uint32_t playCpuOverheadSwBuffers = 0;
};

// DSBUFFERDESC; the 3D algorithm is not kept (every buffer mixes alike).
struct BufferDescription {
    uint32_t flags = 0;
    // Counted in bytes, not frames: a second of 16-bit stereo at 44100 Hz takes 176400.
    uint32_t bufferBytes = 0;
    WaveFormat format;
};

// DS3DLISTENER.
struct ListenerParameters {
    AudioVector position;
    AudioVector velocity;
    AudioVector orientFront{0.0f, 0.0f, 1.0f};
    AudioVector orientTop{0.0f, 1.0f, 0.0f};
    // Attenuation uses the ratio of distance to minimum distance, so a common unit scale cancels
    // out there.
    float distanceFactor = 1.0f;
    // At 1 the level halves with each doubling of distance beyond the minimum; at 2 it quarters,
    // and at 0 distance has no effect.
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
    bool operator==(const ListenerParameters&) const = default;
};

// DS3DBUFFER.
struct Buffer3DParameters {
    AudioVector position;
    AudioVector velocity;
    // Two full circles leave no direction outside the cone.
    uint32_t insideConeAngle = 360;
    uint32_t outsideConeAngle = 360;
    AudioVector coneOrientation{0.0f, 0.0f, 1.0f};
    int32_t coneOutsideVolume = 0;
    float minDistance = 1.0f;
    // Large enough that the falloff practically never stops: with minimum 1 and rolloff 1 it ends
    // at -180 dB.
    float maxDistance = 1'000'000'000.0f;
    uint32_t mode = DS3DMODE_NORMAL;
    bool operator==(const Buffer3DParameters&) const = default;
};

} // namespace kv::platform
