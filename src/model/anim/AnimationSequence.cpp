/*
 * Turns the text of a sequence into a list of items and moves that list through a stream as raw
 * records. The parser hands one text position from helper to helper: a positive value goes on, 0
 * is an error and a negative value is the end of the text. The items are appended first; the
 * random start, the shares of mixed weights and the idle check come after, because they need the
 * finished list. Loading fills the sequence only once the whole list has been read.
 */
#include "model/anim/AnimationSequence.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "core/stream/ExactIo.h"
#include "core/util/StringUtils.h"
#include "model/anim/AnimationDataManager.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A name runs up to a blank or the closing bracket; a "," belongs to it.
constexpr bool endsName(char c) { return c == ' ' || c == '\n' || c == '\r' || c == ']'; }

// The cast fits because parse cuts the text to INT32_MAX characters before it takes a position.
int32_t textEnd(std::string_view text) { return static_cast<int32_t>(text.size()); }

// An "x" counts as a prefix only before a digit.
bool prefixedNumberAt(std::string_view text, int32_t position)
{
    return position + 1 < textEnd(text) && text[static_cast<size_t>(position)] == 'x' &&
        isDigit(text[static_cast<size_t>(position) + 1]);
}

bool numberAt(std::string_view text, int32_t position)
{
    return position < textEnd(text) && (isDigit(text[static_cast<size_t>(position)]) || prefixedNumberAt(text, position));
}

// Does no bounds check, so callers first make sure that the position lies inside the text.
char at(std::string_view text, int32_t position) { return text[static_cast<size_t>(position)]; }

} // namespace

// A text of only spaces, or "^" alone, gives true with an empty list. A false result does not undo
// what was stored before the error, so go by the return value and not by the items.
bool AnimationSequence::parse(AnimationSequence& sequence, std::string_view text, AnimationDataManager& animations)
{
    text = text.substr(0, std::min(text.find('\0'), static_cast<size_t>(INT32_MAX)));
    sequence.clear();
    if (text.empty())
        return logger().systemError("Expected animation sequence, but found empty string");

    // Only spaces may stand before the marks.
    const int32_t end = textEnd(text);
    int32_t position = 0;
    const auto skipOnlySpaces = [&] {
        while (position < end && at(text, position) == ' ')
            ++position;
    };
    skipOnlySpaces();
    if (position < end && at(text, position) == '^') {
        sequence.flags |= SEQUENCE_END_MARK;
        ++position;
    }
    skipOnlySpaces();
    bool randomStart = false;
    if (position < end && at(text, position) == '*') {
        randomStart = true;
        ++position;
    }
    const int32_t itemsStart = position;

    for (;;) {
        const int32_t next = parseItem(position, text, sequence, animations);
        if (next == 0)
            return false;
        if (next < 0)
            break;
        position = next;
    }
    // The mark stands before the items, so it waits in a local until item 0 exists. Only the flag
    // is added; the start stays as parsed.
    if (randomStart && !sequence.items.empty())
        sequence.items[0].flags |= AnimationSequenceItem::ITEM_RANDOM_START;
    if (!sequence.resolveWeightGroups())
        return false;
    // An idle sequence needs two items or more. "& [stand]" loses its idle flag but still parses,
    // while "& [stand] &0.3[nod]" counts two items and stays idle.
    if (sequence.items.count() == 1 && sequence.idle()) {
        const std::string_view rest = text.substr(static_cast<size_t>(itemsStart));
        logger().error("IDLE NOT VALID FOR SINGLE ANIMATION: {%.*s}", static_cast<int>(rest.size()), rest.data());
        sequence.flags &= ~SEQUENCE_IDLE;
    }
    return true;
}

int32_t AnimationSequence::parseItem(int32_t position, std::string_view text, AnimationSequence& sequence,
                                     AnimationDataManager& animations)
{
    const int32_t end = textEnd(text);
    position = skipSpaces(text, position);
    if (position < 0)
        return -1;
    // A lone "&" marks the whole sequence idle, wherever it stands.
    if (at(text, position) == '&' && (position + 1 == end || at(text, position + 1) == ' ')) {
        // What follows the "&" tells its two uses apart: "& [a]" sets this flag, "&0.3[a]" gives
        // the item a partial weight. Text may end here, so "[a] [b] &" is valid.
        sequence.flags |= SEQUENCE_IDLE;
        position = skipSpaces(text, position + 1);
        if (position < 0)
            return -1;
    }

    ParsedSequenceItem parsed;
    if (at(text, position) == '#') {
        position = skipSpaces(text, position + 1);
        if (position < 0)
            return -1;
        parsed.teleport = true;
        // Replaces the default cross-fade with an immediate start, but a number written next still
        // wins: "#0.5[walk]" fades for 0.5 seconds.
        parsed.blendPeriod = 0.0;
    }
    if (at(text, position) == '&') {
        position = skipSpaces(text, position + 1);
        if (position < 0)
            return -1;
        parsed.weight = 0.0;
    }
    // Without this test the "x" would reach expectSymbol and be reported as a missing "[".
    if (prefixedNumberAt(text, position))
        return reportError(text, position, "[x] prefix not supported for blending period");
    if (isDigit(at(text, position))) {
        position = readNumber(text, position, parsed.blendPeriod, nullptr);
        if (position == 0)
            return 0;
    }
    // After "&" the number is the item's weight and the item mixes in at once.
    if (parsed.weight < 1.0) {
        // For "&0.3[nod]" the number was read into blendPeriod as 0.3; it moves to weight, and the
        // period stays 0 until resolveWeightGroups copies the one of the item before.
        parsed.weight = parsed.blendPeriod;
        parsed.blendPeriod = 0.0;
    }
    if (!expectSymbol(text, position, '['))
        return 0;
    position = skipSpaces(text, position + 1);
    if (position < 0)
        return -1;

    // numberAt wants a digit after the "x", so "x*" needs its own test. The negative start is the
    // marker that build turns into the random start flag.
    if (position + 1 < end && at(text, position) == 'x' && at(text, position + 1) == '*') {
        parsed.start = -1.0;
        parsed.startFraction = true;
        position = skipSpaces(text, position + 2);
        if (position < 0)
            return reportError(text, -1, "Unexpected EOL");
    } else if (numberAt(text, position)) {
        // Leading digits are taken as the start even without a blank after them: "[2steps]" starts
        // "steps" at 2 seconds.
        position = readNumber(text, position, parsed.start, &parsed.startFraction);
        if (position == 0)
            return 0;
    }
    position = readText(text, position, parsed.name);
    if (position == 0)
        return 0;
    if (numberAt(text, position)) {
        // readNumber also rewrites playPasses: "[walk 3]" plays 3 seconds, "[walk x3]" plays 3
        // passes, and "[walk]" keeps the default of one pass.
        position = readNumber(text, position, parsed.playTime, &parsed.playPasses);
        if (position == 0)
            return 0;
    }
    // A name does not stop at a comma, so a blank must come before it: "[walk ,2]" has speed 2,
    // but "[walk,2]" names an animation "walk,2".
    if (at(text, position) == ',') {
        int32_t speedAt = skipSpaces(text, position + 1);
        // With nothing after the comma, the end position makes readNumber report the cut text.
        if (speedAt < 0)
            speedAt = end;
        if (prefixedNumberAt(text, speedAt))
            return reportError(text, speedAt, "[x] prefix not supported for animation speed");
        position = readNumber(text, speedAt, parsed.speed, nullptr);
        if (position == 0)
            return 0;
        // Written as a negation so that a NaN is refused along with zero.
        if (!(parsed.speed > 0.0))
            return reportError(text, speedAt, "speed value must be more than 0");
    }
    if (!expectSymbol(text, position, ']'))
        return 0;

    AnimationSequenceItem item;
    // An animation of one frame fails here too, and one failed item fails the whole parse.
    if (!item.build(parsed, animations))
        return 0;
    if (!sequence.items.append(item))
        return logger().systemError("Can't allocate an animation sequence of %i items", sequence.items.count() + 1);
    // This is at least 1, which keeps 0 free as the error value.
    return position + 1;
}

// The name is a view into the text, which must outlive it; build makes the copy. "[]" passes here
// with an empty name and fails later in readLength.
int32_t AnimationSequence::readText(std::string_view text, int32_t position, std::string_view& out)
{
    const int32_t end = textEnd(text);
    if (position >= end)
        return reportError(text, -1, "Unexpected EOL at: Await for text");
    int32_t after = position;
    while (after < end && !endsName(at(text, after)))
        ++after;
    if (after >= end)
        return reportError(text, -1, "Unexpected EOL : Await for text end");
    out = text.substr(static_cast<size_t>(position), static_cast<size_t>(after - position));
    const int32_t next = skipSpaces(text, after);
    if (next < 0)
        return reportError(text, -1, "Unexpected EOL");
    return next;
}

// Only digits and dots are read, so a written number has no sign and the negative defaults can
// mean "not given". Text that ends right after the number is an error, since at least a bracket
// must follow.
int32_t AnimationSequence::readNumber(std::string_view text, int32_t position, double& out, bool* prefixed)
{
    const int32_t end = textEnd(text);
    if (position >= end)
        return reportError(text, -1, "Unexpected EOL: Await for float");
    const bool hasPrefix = prefixed && prefixedNumberAt(text, position);
    if (prefixed)
        *prefixed = hasPrefix;
    if (hasPrefix)
        ++position;
    int32_t after = position;
    while (after < end && (isDigit(at(text, after)) || at(text, after) == '.'))
        ++after;
    if (after >= end)
        return reportError(text, -1, "Unexpected EOL: Await for float end");
    out = stringToFloat(text.substr(static_cast<size_t>(position), static_cast<size_t>(after - position)));
    const int32_t next = skipSpaces(text, after);
    if (next < 0)
        return reportError(text, -1, "Unexpected EOL");
    return next;
}

// A position outside the text gives false without a message.
bool AnimationSequence::expectSymbol(std::string_view text, int32_t position, char symbol)
{
    if (position < 0 || position >= textEnd(text))
        return false;
    if (at(text, position) != symbol)
        return reportError(text, position, "Expected symbol '%c'", symbol);
    return true;
}

// The constant false becomes 0, the error position, in the callers that return a position. The
// finished message is logged through "%s" so that a percent sign in it is not read as a format.
bool AnimationSequence::reportError(std::string_view text, int32_t position, const char* format, ...)
{
    char buffer[ERROR_BUFFER_BYTES];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    logger().systemError("%s", buffer);
    logger().info("%.*s", static_cast<int>(text.size()), text.data());
    // The caret stands under the error; the line keeps to the buffer.
    int32_t caretLength = 0;
    if (position >= 0) {
        // Leaves room for the caret and the terminator: position 5000 gives 2046 spaces, the caret
        // at index 2046 and the zero in the last byte, 2047.
        const int32_t spaces = std::min(position, ERROR_BUFFER_BYTES - 2);
        std::memset(buffer, ' ', static_cast<size_t>(spaces));
        buffer[spaces] = '^';
        caretLength = spaces + 1;
    }
    buffer[caretLength] = '\0';
    logger().info("%s", buffer);
    return false;
}

// For "1[walk] &0.3[nod] &0.2[wave]" the sum reaches 0.5, so walk keeps 1 - 0.5 = 0.5, and nod and
// wave take over its 1 second fade. No item is removed. Partial items with no full item before
// them keep their own values.
bool AnimationSequence::resolveWeightGroups()
{
    // Walking backwards, the partial weights after an item add up until that
    // item heads them: it keeps what they leave, and they fade in with it.
    double sum = 0.0;
    for (int32_t i = items.count() - 1; i >= 0; --i) {
        AnimationSequenceItem& item = items[i];
        if ((item.flags & AnimationSequenceItem::ITEM_PARTIAL_WEIGHT) != 0) {
            sum += item.weight;
            continue;
        }
        if (sum == 0.0)
            continue;
        // A sum of exactly 1 is allowed and leaves the head a weight of 0; anything larger would
        // make it negative.
        if (sum > 1.0) {
            logger().error("Invalid blending weights SUM for animation [%s], now=%f", item.name.data(), sum);
            items.release();
            return false;
        }
        item.weight = 1.0 - sum;
        for (int32_t j = i + 1; j < items.count() && (items[j].flags & AnimationSequenceItem::ITEM_PARTIAL_WEIGHT) != 0;
             ++j)
            items[j].blendPeriod = item.blendPeriod;
        sum = 0.0;
    }
    return true;
}

int32_t AnimationSequence::write(DataStream& stream) const
{
    const int64_t bytes = int64_t{items.count()} * AnimationSequenceItem::RECORD_BYTES;
    // Keeps the returned total, 8 header bytes plus 184 per item, within int32_t: one item gives
    // 192, and the largest list is 11,671,106 items.
    if (bytes > INT32_MAX - 8) {
        logger().error("Animation sequence of %i items is too long to save", items.count());
        return -1;
    }
    const uint32_t count = static_cast<uint32_t>(items.count());
    int32_t result = writeExactValue(stream, flags);
    if (result < 0)
        return result;
    result = writeExactValue(stream, count);
    if (result < 0)
        return result;
    result = writeExact(stream, items.data(), static_cast<int32_t>(bytes));
    if (result < 0)
        return result;
    return 8 + static_cast<int32_t>(bytes);
}

int32_t AnimationSequence::read(DataStream& stream)
{
    clear();
    uint32_t storedFlags = 0;
    uint32_t count = 0;
    int32_t result = readExactValue(stream, storedFlags);
    if (result >= 0)
        result = readExactValue(stream, count);
    if (result < 0) {
        logger().error("Animation sequence cut short before its item count");
        return result;
    }
    // The product is taken in 64 bits because a large stored count times 184 would not fit in 32.
    const int64_t bytes = int64_t{count} * AnimationSequenceItem::RECORD_BYTES;
    // A stream position past the end counts as nothing left instead of a negative size.
    const int64_t left = std::max<int64_t>(int64_t{stream.size()} - stream.tell(), 0);
    if (bytes > left) {
        logger().error("Animation sequence of %u items is longer than the %lli bytes left in its stream", count,
                       static_cast<long long>(left));
        return -1;
    }
    DynArray<AnimationSequenceItem> stored;
    if (!stored.resize(static_cast<int32_t>(count))) {
        logger().systemError("Can't allocate an animation sequence of %u items", count);
        return -1;
    }
    result = readExact(stream, stored.data(), static_cast<int32_t>(bytes));
    if (result < 0) {
        logger().error("Animation sequence cut short in its items");
        return result;
    }
    // A stored name that fills its field gets a terminator.
    for (AnimationSequenceItem& item : stored)
        item.name.back() = '\0';
    // The sequence changes only here, after the last step that can fail; the returns above leave
    // it as clear left it.
    flags = storedFlags;
    items = std::move(stored);
    return 8 + static_cast<int32_t>(bytes);
}

void AnimationSequence::clear()
{
    items.release();
    flags = 0;
}

} // namespace kv
