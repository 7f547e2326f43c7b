/*
 * Keeps the fixed settings of each sound channel in one table and the symbolic names of device
 * results in another, and answers lookups in both. The tables are constant, so the returned
 * pointers stay valid for the whole run and need no lock.
 */
#include "sound/SoundChannel.h"

namespace kv {

namespace {

using namespace platform;

constexpr uint32_t PLAIN = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;

// The row number is the channel number, so the order must follow SOUND_CHANNEL. Effects alone get
// 3D control, and ambient_loop reads from the ambient folder.
constexpr SoundChannelInfo CHANNELS[SOUND_CHANNEL_COUNT] = {
    {"effect", "effect", false, 1.5, PLAIN | DSBCAPS_CTRL3D, false},
    {"voice", "voice", false, 1.0, PLAIN, true},
    {"ambient", "ambient", false, 1.0, PLAIN, false},
    {"ambient_loop", "ambient", true, 1.0, PLAIN, false},
    {"music", "music", true, 10.0, PLAIN, false},
};

struct ErrorName {
    AudioResult result;
    const char* name;
};

constexpr ErrorName ERROR_NAMES[] = {
    {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED"},     {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION"},
    {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},     {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM"},
    {DSERR_ALLOCATED, "DSERR_ALLOCATED"},         {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
    {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},     {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
    {DSERR_NODRIVER, "DSERR_NODRIVER"},           {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED"},
    {DSERR_BUFFERTOOSMALL, "DSERR_BUFFERTOOSMALL"}, {DSERR_DS8_REQUIRED, "DSERR_DS8_REQUIRED"},
};

} // namespace

bool isSoundChannel(int32_t channel)
{
    return channel >= 0 && channel < SOUND_CHANNEL_COUNT;
}

// SOUND_CHANNEL_MASTER (6) is not below the count of 5, so it yields null like a negative number,
// and callers must test the result.
const SoundChannelInfo* soundChannelInfo(int32_t channel)
{
    return isSoundChannel(channel) ? &CHANNELS[channel] : nullptr;
}

const char* directSoundErrorText(AudioResult result)
{
    for (const ErrorName& entry : ERROR_NAMES) {
        if (entry.result == result)
            return entry.name;
    }
    return "Unknown DSound Error";
}

} // namespace kv
