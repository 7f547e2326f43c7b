// What a dialog keeps across a saved game: its phrase index, its flags as
// they are (the pushed bit too), its alias table in table order with both
// speaker links, and its six handler names. Not kept: the label and full
// name (the object repository's record carries the dialog's data name) and
// the program being played.
//
// Stored little-endian, strings without terminator:
//   int32 phrase index, uint32 flags, int32 alias count and the aliases
//   (uint16 length + name, uint16 length + target, uint16 length + look
//   target, int32 link, int32 look mode), int32 current speaker, int32
//   previous speaker, then per handler an int32 length and its bytes.
//
// Reading treats the record as outside input: a negative count or length,
// one the bytes left cannot hold, or an alias text longer than 127 refuses
// the record (-1, logged) and leaves the fields as they were. A handler name
// longer than 2,047 is cut there while all its bytes are consumed.
#pragma once

#include "story/Dialog.h"
#include "story/DialogAlias.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct DialogRecordFields {
    // The longest alias text and handler name a record gives back.
    static constexpr size_t MAX_ALIAS_TEXT = DialogAlias::MAX_TEXT;
    static constexpr size_t MAX_HANDLER = 2047;
    // A record without aliases.
    static constexpr int32_t EMPTY_SIZE = 4 + 4 + 4 + 4 + 4 + DIALOG_HANDLER_COUNT * 4;
    // The smallest stored alias: three lengths, link and look mode.
    static constexpr int32_t MIN_ALIAS_SIZE = 3 * 2 + 4 + 4;

    int32_t phraseIndex = Dialog::PHRASE_NEVER_PLAYED;
    uint32_t flags = 0;
    // In table order.
    std::vector<DialogAlias> aliases;
    GameObjectLink currentSpeaker;
    GameObjectLink previousSpeaker;
    std::array<std::string, DIALOG_HANDLER_COUNT> handlers;

    bool operator==(const DialogRecordFields&) const = default;

    // What `dialog` keeps across a save.
    static DialogRecordFields of(const Dialog& dialog);
    // Gives `dialog` these fields; its label and program stay as they are.
    void applyTo(Dialog& dialog) const;
};
static_assert(DialogRecordFields::EMPTY_SIZE == 44, "an empty dialog record");

// Bytes written, or the first negative stream result.
[[nodiscard]] int32_t writeDialogRecord(DataStream& stream, const DialogRecordFields& fields);
// Bytes read, or negative with `fields` unchanged.
[[nodiscard]] int32_t readDialogRecord(DataStream& stream, DialogRecordFields& fields);

} // namespace kv
