// What a script or a dialog asks a model to play: a short text of bracketed
// items, each naming one animation with optional numbers for its cross-fade,
// start, playing time, speed and mixing weight, and a few marks for the whole
// sequence, parsed into a list of items that a model's animation channel
// turns into animation instances.
//
//   sequence := " "* ["^"] " "* ["*"] item*
//   item     := ["&" end-or-space] ["#"] ["&"] [number] "[" [start] name [play] ["," speed] "]"
//
// "^" marks the end (the channel reports it), "*" a random start of the first
// item, a lone "&" an idle sequence (replayed whenever the channel runs out),
// "#" a teleport at the item's start, "&number" a partial weight mixed into
// the item before it. A start or play time with an "x" prefix counts passes.
#pragma once

#include "core/container/DynArray.h"
#include "model/anim/AnimationSequenceItem.h"

#include <cstdint>
#include <string_view>

namespace kv {

class AnimationDataManager;
class DataStream;

class AnimationSequence {
public:
    // flags
    static constexpr uint32_t SEQUENCE_IDLE = 0x1;
    static constexpr uint32_t SEQUENCE_END_MARK = 0x2;
    // Reported messages are formatted into this many characters.
    static constexpr int32_t ERROR_BUFFER_BYTES = 2048;

    uint32_t flags = 0;
    DynArray<AnimationSequenceItem> items;

    AnimationSequence() = default;
    AnimationSequence(AnimationSequence&&) noexcept = default;
    AnimationSequence& operator=(AnimationSequence&&) noexcept = default;

    bool idle() const { return (flags & SEQUENCE_IDLE) != 0; }
    bool endMark() const { return (flags & SEQUENCE_END_MARK) != 0; }

    // Parses text (up to its first NUL) into `sequence`, which starts empty;
    // item lengths come from the animations' headers. False, logged, on a
    // malformed text or an animation that cannot be played.
    static bool parse(AnimationSequence& sequence, std::string_view text, AnimationDataManager& animations);

    // u32 flags, u32 item count, the items as raw records. Bytes or the
    // first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Bytes read or negative; a count larger than the stream holds is
    // refused, logged, before anything is allocated. A failed read leaves
    // the sequence empty.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Frees the item list and clears the flags.
    void clear();

private:
    // Position after the item's "]", 0 on an error (reported), negative
    // when the text ends where an item would start.
    static int32_t parseItem(int32_t position, std::string_view text, AnimationSequence& sequence,
                             AnimationDataManager& animations);
    // The name from `position`: every character up to a blank or "]".
    // Position after it and its blanks, or 0 (reported).
    static int32_t readText(std::string_view text, int32_t position, std::string_view& out);
    // A run of digits and "." from `position`, an "x" prefix first when
    // `prefixed` may be set. Position after it and its blanks, or 0 (reported).
    static int32_t readNumber(std::string_view text, int32_t position, double& out, bool* prefixed);
    // True when `symbol` stands at `position`; another character is reported.
    static bool expectSymbol(std::string_view text, int32_t position, char symbol);
    // Logs the message, the text and a caret under `position` (negative: at
    // the end, an empty caret line). Always false.
    static bool reportError(std::string_view text, int32_t position, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Folds every run of partial weights into the item before it.
    bool resolveWeightGroups();
};

} // namespace kv
