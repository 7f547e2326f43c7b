// One timed command of a dialog phrase: what it does (its kind), when (seconds
// after the phrase starts), on which object (an alias of the dialog or an
// object of the scene) and with what text.
//
// Stored as: float32 delay, uint16 object length and the object, int32 kind,
// uint16 text length and the text; little-endian, no terminators.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class DataStream;

enum DialogCommandKind : int32_t {
    DIALOG_COMMAND_INVALID = 0,
    DIALOG_COMMAND_CAMERA = 1,
    DIALOG_COMMAND_VOICE = 2,
    DIALOG_COMMAND_ANIM = 3,
    DIALOG_COMMAND_FACE = 4,
    DIALOG_COMMAND_TELEPORT = 5,
    DIALOG_COMMAND_HIDE = 6,
    DIALOG_COMMAND_SHOW = 7,
    DIALOG_COMMAND_SCRIPT = 8,
    DIALOG_COMMAND_LOOK = 9,
    DIALOG_COMMAND_SOUND = 10,
    DIALOG_COMMAND_PLAY = 11,
    DIALOG_COMMAND_STOP = 12,
    DIALOG_COMMAND_RESET = 13,
    DIALOG_COMMAND_KIND_COUNT = 14,
    // The runtime's mark for a command already run in its copy of a phrase;
    // never stored.
    DIALOG_COMMAND_DONE = 15,
};

// The kind's name in logs, dumps and the data tools; a value outside the
// table is named as the invalid kind.
const char* dialogCommandKindName(int32_t kind);
// The kind of that name (exact match), or DIALOG_COMMAND_INVALID.
int32_t dialogCommandKindOf(const std::string& name);

struct DialogCommand {
    // Object names live in 128-byte fields: at most 127 characters.
    static constexpr size_t MAX_OBJECT = 127;
    // The smallest stored command: delay, both lengths and the kind.
    static constexpr int32_t MIN_STORED_SIZE = 4 + 2 + 4 + 2;

    int32_t kind = DIALOG_COMMAND_INVALID;
    float delay = 0.0f;
    std::string object;
    // Any length; stored up to its first zero byte.
    std::string text;
    // While a voice runs: the model it speaks through, 0 when it plays as a
    // scene sound. Its end is checked where it started, whatever the camera
    // does meanwhile. Never stored.
    int32_t voiceLink = 0;

    // Bytes read or negative; the command changes only on success. An
    // object longer than MAX_OBJECT fails the read.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Bytes written or negative; a command of the invalid kind is refused.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    bool operator==(const DialogCommand&) const = default;
};

} // namespace kv
