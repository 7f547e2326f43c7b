/*
 * Turns a text of camera words into records on a camera stack. parseCameraCommands appends a
 * record, lets parseWord fill it and goes on from the position it gets back, until that is the
 * text's length or a failure. Below parseWord, each reader takes a position and gives the next one
 * that is not blank, so the position is the only state that moves. A failing reader logs and gives
 * -1, and its callers add their own message on the way up, so one error can leave several in the
 * log.
 */
#include "scene/CameraCommands.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>

namespace kv {

namespace {

// 3.1415 / 180: the language's degrees are turned into radians with it.
constexpr float COMMAND_DEGREES = 0.017452778f;
// Also serves the field of view, where it turns a percentage into a fraction: "f90" is stored as
// 0.9.
constexpr float COMMAND_CENTIMETRES = 0.01f;
constexpr int32_t COMMAND_MESSAGE_CAPACITY = 2048;
// In degrees, like an amplitude in the text; parseShakeAxis scales both, so the default ends as
// about 0.349 radians.
constexpr float COMMAND_SHAKE_AMPLITUDE = 20.0f;
// A bone given by name gets this offset (before the centimetre scale), so
// the record tells a named bone from the default one.
constexpr float COMMAND_BONE_OFFSET = 1e-8f;
constexpr const char* COMMAND_DEFAULT_BONE = "bip01 head";
constexpr std::ptrdiff_t COMMAND_RESERVE_LIMIT = 4096;

// A tab is not a blank here: within a name it becomes part of the name, and between modifiers it
// is an unexpected symbol.
bool isCommandSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

bool isCommandDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The readers of one text. Positions are byte offsets; -1 is the end of the
// text or a failure that has already been reported.
class CommandTextParser {
public:
    // Keeps a view, so the caller's text must outlive the parser. The cast relies on
    // parseCameraCommands having refused longer texts first.
    explicit CommandTextParser(std::string_view text) : text_(text), length_(static_cast<int32_t>(text.size())) {}

    int32_t length() const { return length_; }
    int32_t parseWord(CameraCommand& command, int32_t pos);

private:
    // Gives NUL outside the text, which matches no symbol of the language, so callers may look one
    // character ahead or pass -1 without a check.
    char at(int32_t pos) const { return pos >= 0 && pos < length_ ? text_[static_cast<size_t>(pos)] : '\0'; }
    int32_t skipSpaces(int32_t pos) const;
    bool isNumberStart(int32_t pos) const;
    int32_t readFloatToken(int32_t pos, float& value) const;
    int32_t readTextToken(int32_t pos, std::string_view& token) const;
    int32_t report(int32_t pos, const char* format, ...) const KV_PRINTF_FORMAT(3, 4);
    // After a reader failed: the reader's own message, then this one.
    int32_t eol() const { return report(-1, "Unexpected EOL"); }
    // The optional number of a modifier: read only when one starts after
    // the blanks; otherwise `value` keeps its default.
    int32_t readOptionalFloat(int32_t pos, float& value) const;

    int32_t parseEntity(CameraEntity& entity, int32_t pos, bool leadingNumber) const;
    int32_t parseTarget(CameraCommand& command, int32_t pos) const;
    int32_t parseCentre(CameraCommand& command, int32_t pos) const;
    int32_t parsePair(CameraCommand& command, int32_t pos, char symbol, uint32_t flag, const char* twice,
        float scale, float (&pair)[2]) const;
    int32_t parseSingle(CameraCommand& command, int32_t pos, char symbol, uint32_t flag, const char* twice,
        float scale, float& value) const;
    int32_t parseShake(CameraCommand& command, int32_t pos) const;
    int32_t parseShakeAxis(CameraShake& shake, int32_t pos, char axis) const;

    std::string_view text_;
    int32_t length_;
};

// Reaching the end counts as failure because inside a word a ']' still has to come. parseWord
// alone treats the end as normal, after the closing bracket.
int32_t CommandTextParser::skipSpaces(int32_t pos) const
{
    if (pos < 0)
        return -1;
    while (pos < length_ && isCommandSpace(at(pos)))
        ++pos;
    return pos < length_ ? pos : -1;
}

// A '-' needs a digit right after it, and a leading '.' does not start a number, which leaves the
// dot free as the prefix of a camera name.
bool CommandTextParser::isNumberStart(int32_t pos) const
{
    if (pos < 0 || pos >= length_)
        return false;
    return isCommandDigit(at(pos)) || (at(pos) == '-' && isCommandDigit(at(pos + 1)));
}

// The result is -1 in every case, so a reader can log and fail in one return statement.
int32_t CommandTextParser::report(int32_t pos, const char* format, ...) const
{
    char message[COMMAND_MESSAGE_CAPACITY];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    logger().error("%s", message);
    logger().info("%.*s", length_, text_.data());
    // Without a position the caret goes under the last character of the text.
    if (pos < 0)
        pos = length_ - 1;
    const size_t spaces = std::min(static_cast<size_t>(std::max(pos, 0)), static_cast<size_t>(COMMAND_MESSAGE_CAPACITY - 2));
    std::string caret(spaces, ' ');
    caret += '^';
    logger().info("%s", caret.c_str());
    return -1;
}

int32_t CommandTextParser::readFloatToken(int32_t pos, float& value) const
{
    // The value is overwritten even when reading fails, so a caller with a default to keep must
    // test isNumberStart first, as readOptionalFloat does.
    value = 0.0f;
    pos = skipSpaces(pos);
    if (pos < 0)
        return report(-1, "Unexpected EOL: Await for float");
    const bool negative = at(pos) == '-';
    if (negative)
        ++pos;
    const int32_t start = pos;
    int32_t dots = 0;
    // For "1.2.3]" the second dot sets the end after "1.2", but the run is still skipped up to the
    // ']', so the value is 1.2 and ".3" is dropped.
    int32_t numberEnd = -1; // a second '.' ends the number, not the run
    while (pos < length_ && (isCommandDigit(at(pos)) || at(pos) == '.')) {
        if (at(pos) == '.' && ++dots == 2)
            numberEnd = pos;
        ++pos;
    }
    if (pos >= length_)
        return report(-1, "Unexpected EOL: Await for float end");
    const int32_t end = numberEnd >= 0 ? numberEnd : pos;
    const float read = stringToFloat(text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    // A number that cannot be converted counts as 0 and is not reported; parsing goes on behind
    // the run.
    value = read == STRING_TO_FLOAT_FAILURE ? 0.0f : read;
    if (negative)
        value = -value;
    const int32_t next = skipSpaces(pos);
    return next < 0 ? report(-1, "Unexpected EOL") : next;
}

// The token is a view into the text and may be empty, as for "[]", where the ']' stops it at once
// and the position stays on the bracket.
int32_t CommandTextParser::readTextToken(int32_t pos, std::string_view& token) const
{
    token = {};
    const int32_t start = skipSpaces(pos);
    if (start < 0)
        return report(-1, "Unexpected EOL at %i: Await for text", static_cast<int>(length_));
    pos = start;
    // Modifier symbols do not end a name, so a blank must stand before the next one: "[door*hero]"
    // names a camera "door*hero".
    while (pos < length_ && !isCommandSpace(at(pos)) && at(pos) != ']' && at(pos) != ':')
        ++pos;
    if (pos >= length_)
        return report(-1, "Unexpected EOL : Await for text end");
    token = text_.substr(static_cast<size_t>(start), static_cast<size_t>(pos - start));
    const int32_t next = skipSpaces(pos);
    return next < 0 ? report(-1, "Unexpected EOL") : next;
}

int32_t CommandTextParser::readOptionalFloat(int32_t pos, float& value) const
{
    pos = skipSpaces(pos);
    if (pos < 0)
        return eol();
    // The position behind the blanks is returned, so the caller can test it directly for a ',' or
    // the next modifier.
    if (!isNumberStart(pos))
        return pos;
    const int32_t next = readFloatToken(pos, value);
    return next < 0 ? eol() : next;
}

// Reads one of four forms: "hero" (default bone, offset 0), "hero:20" (offset 0.2, bone left as it
// was), "hero:hand" (named bone) and, when leadingNumber is set, a bare number such as "150"
// (offset 1.5, both names left as they were).
int32_t CommandTextParser::parseEntity(CameraEntity& entity, int32_t pos, bool leadingNumber) const
{
    if (leadingNumber) {
        const int32_t start = skipSpaces(pos);
        if (start < 0)
            return eol();
        if (isNumberStart(start)) {
            pos = readFloatToken(start, entity.offset);
            if (pos < 0)
                return eol();
            entity.offset *= COMMAND_CENTIMETRES;
            return pos;
        }
    }
    std::string_view object;
    pos = readTextToken(pos, object);
    if (pos < 0)
        return eol();
    copyCommandName(entity.object, object);
    if (at(pos) != ':') {
        copyCommandName(entity.bone, COMMAND_DEFAULT_BONE);
        entity.offset = 0.0f;
        return pos;
    }
    const int32_t after = skipSpaces(pos + 1);
    if (after < 0)
        return eol();
    if (isNumberStart(after)) {
        pos = readFloatToken(after, entity.offset);
        if (pos < 0)
            return eol();
    } else {
        std::string_view bone;
        pos = readTextToken(after, bone);
        if (pos < 0)
            return eol();
        copyCommandName(entity.bone, bone);
        // After the scaling below 1e-10 remains: too small to move anything, but not equal to the
        // 0 of the default bone.
        entity.offset = COMMAND_BONE_OFFSET;
    }
    entity.offset *= COMMAND_CENTIMETRES;
    return pos;
}

int32_t CommandTextParser::parseTarget(CameraCommand& command, int32_t pos) const
{
    if (at(pos) != '*')
        return report(pos, "Expected for symbol '*'");
    // The flag doubles as the guard against a second target in the same word; the other flagged
    // modifiers work alike.
    if (command.flags & CAMERA_COMMAND_TARGET)
        return report(pos, "Camera target already defined");
    command.flags |= CAMERA_COMMAND_TARGET;
    return parseEntity(command.target, pos + 1, false);
}

int32_t CommandTextParser::parseCentre(CameraCommand& command, int32_t pos) const
{
    if (at(pos) != '@')
        return report(pos, "Expected for symbol '@'");
    if (command.flags & CAMERA_COMMAND_CENTRE)
        return report(pos, "Camera rotation center already defined");
    command.flags |= CAMERA_COMMAND_CENTRE;
    return parseEntity(command.centre, pos + 1, true);
}

// Both numbers are optional: "r90,-45" gives 1.57075 and -0.785375 radians, while "r,5" leaves the
// first value alone and sets the second.
int32_t CommandTextParser::parsePair(CameraCommand& command, int32_t pos, char symbol, uint32_t flag,
    const char* twice, float scale, float (&pair)[2]) const
{
    if (at(pos) != symbol)
        return report(pos, "Expected for symbol '%c'", symbol);
    if (command.flags & flag)
        return report(pos, "%s", twice);
    command.flags |= flag;
    pos = readOptionalFloat(pos + 1, pair[0]);
    if (pos >= 0 && at(pos) == ',')
        pos = readOptionalFloat(pos + 1, pair[1]);
    // Scaling happens once per word, since the flag refuses a repeat. After a failure it has no
    // effect on the result, as -1 is returned and the stack is cleared.
    pair[0] *= scale;
    pair[1] *= scale;
    return pos;
}

// Unlike parsePair this goes straight to readFloatToken, so there is no default to keep and no
// second number: in "t5,3" the comma comes back to parseWord as an unexpected symbol.
int32_t CommandTextParser::parseSingle(CameraCommand& command, int32_t pos, char symbol, uint32_t flag,
    const char* twice, float scale, float& value) const
{
    if (at(pos) != symbol)
        return report(pos, "Expected for symbol '%c'", symbol);
    if (command.flags & flag)
        return report(pos, "%s", twice);
    command.flags |= flag;
    pos = readFloatToken(pos + 1, value);
    if (pos < 0)
        return symbol == 'f' ? report(-1, "Unexpected FOV EOL") : eol();
    value *= scale;
    return pos;
}

int32_t CommandTextParser::parseShakeAxis(CameraShake& shake, int32_t pos, char axis) const
{
    if (at(pos) != axis)
        return report(pos, "Expected for symbol '%c'", axis);
    // Set before reading, so "$x" alone shakes by 20 degrees at frequency 1, and "$x5,2" by about
    // 0.087 radians at frequency 2. A repeated axis starts from these defaults again and replaces
    // the earlier one.
    shake.amplitude = COMMAND_SHAKE_AMPLITUDE;
    shake.frequency = 1.0f;
    pos = readOptionalFloat(pos + 1, shake.amplitude);
    if (pos >= 0 && at(pos) == ',')
        pos = readOptionalFloat(pos + 1, shake.frequency);
    shake.amplitude *= COMMAND_DEGREES;
    return pos;
}

int32_t CommandTextParser::parseShake(CameraCommand& command, int32_t pos) const
{
    if (at(pos) != '$')
        return report(pos, "Expected for symbol '$'");
    // The axis letter must follow the '$' directly; a blank between them is an unknown effect
    // type.
    ++pos;
    switch (at(pos)) {
    case 'x':
        command.shakeAxes |= CAMERA_SHAKE_X;
        return parseShakeAxis(command.shakeX, pos, 'x');
    case 'y':
        command.shakeAxes |= CAMERA_SHAKE_Y;
        return parseShakeAxis(command.shakeY, pos, 'y');
    case 'z':
        command.shakeAxes |= CAMERA_SHAKE_Z;
        return parseShakeAxis(command.shakeZ, pos, 'z');
    default:
        return report(pos < length_ ? pos : -1, "Unknown effect type");
    }
}

// Reads one word from `pos` and gives the start of the next word, the text's length when none
// follows, or -1 after an error. The record may be partly filled by then.
int32_t CommandTextParser::parseWord(CameraCommand& command, int32_t pos)
{
    command.flags |= CAMERA_COMMAND_TRACKING;
    pos = skipSpaces(pos);
    if (pos < 0)
        return length_;

    // These hold when the word starts with '['. With "b1.5:2[" the picture blend is on, the time
    // 1.5 and the curve 2.
    command.blendTime = 0.0f;
    command.blendCurve = 1.0f;
    command.pictureBlend = 0;
    if (at(pos) != '[') {
        if (at(pos) == 'b') {
            command.pictureBlend = 1;
            ++pos;
        }
        pos = readFloatToken(pos, command.blendTime);
        if (pos < 0)
            return eol();
        if (at(pos) == ':') {
            pos = readFloatToken(pos + 1, command.blendCurve);
            if (pos < 0)
                return eol();
        }
        // Set even for a time of 0, so a word starting "0[" can be told from one that gives no
        // time.
        command.flags |= CAMERA_COMMAND_TIMING;
    }

    if (at(pos) != '[')
        return report(pos, "Await for '[' symbol");
    pos = skipSpaces(pos + 1);
    if (pos < 0)
        return eol();

    // A leading number is the hold time even without a blank behind it: "[3door]" holds 3 and
    // names "door". A camera name therefore cannot start with a digit unless a hold or a prefix
    // precedes it.
    if (isNumberStart(pos)) {
        pos = readFloatToken(pos, command.hold);
        if (pos < 0)
            return eol();
    }

    std::string_view name;
    pos = readTextToken(pos, name);
    if (pos < 0)
        return eol();
    // The prefixes are taken in this order only: "!.door" sets one flag, clears the other and
    // leaves "door", but ".!door" keeps "!door" as the name.
    if (!name.empty() && name.front() == '!') {
        command.flags |= CAMERA_COMMAND_RIGS;
        name.remove_prefix(1);
    }
    if (!name.empty() && name.front() == '.') {
        command.flags &= ~CAMERA_COMMAND_TRACKING;
        name.remove_prefix(1);
    }
    copyCommandName(command.camera, name);

    bool closed = false;
    // A valid position is above 0 here, as the '[' has been passed, so the test stops on the -1 of
    // a failed modifier.
    while (pos > 0 && !closed) {
        switch (at(pos)) {
        case ']':
            closed = true;
            ++pos;
            break;
        case '*':
            pos = parseTarget(command, pos);
            break;
        case '@':
            pos = parseCentre(command, pos);
            break;
        case '$':
            pos = parseShake(command, pos);
            break;
        case 'r':
            pos = parsePair(command, pos, 'r', CAMERA_COMMAND_ROTATION, "Camera rotation already defined",
                COMMAND_DEGREES, command.rotation);
            break;
        case 'p':
            pos = parsePair(command, pos, 'p', CAMERA_COMMAND_PAN, "Camera pan already defined", COMMAND_CENTIMETRES,
                command.pan);
            break;
        case 't':
            pos = parseSingle(command, pos, 't', CAMERA_COMMAND_TWIST, "Camera twist already defined",
                COMMAND_DEGREES, command.twist);
            break;
        case 'z':
            pos = parseSingle(command, pos, 'z', CAMERA_COMMAND_ZOOM, "Camera zoom  already defined",
                COMMAND_CENTIMETRES, command.zoom);
            break;
        case 'f':
            pos = parseSingle(command, pos, 'f', CAMERA_COMMAND_FOV, "Camera fov already defined",
                COMMAND_CENTIMETRES, command.fov);
            break;
        default:
            pos = report(pos, "Unexpected symbol");
            break;
        }
    }
    if (!closed)
        return report(-1, "Expected end of camera position word '['");
    pos = skipSpaces(pos);
    // The end of the text is no error behind a closed word, so skipSpaces' -1 becomes the length,
    // which the caller can tell from a failure.
    return pos < 0 ? length_ : pos;
}

bool isBlankCommandText(std::string_view text)
{
    // An empty text is blank too, since all_of holds for no characters.
    return std::all_of(text.begin(), text.end(), isCommandSpace);
}

} // namespace

bool parseCameraCommands(CameraStack& stack, std::string_view text)
{
    // A blank text has no word either: it would otherwise give one record
    // without a camera.
    if (isBlankCommandText(text))
        return logger().error("Expected commands for camera. Found empty string");
    // Positions are int32_t; half the range leaves room for the steps past a symbol without
    // overflow.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
        logger().error("Camera command text is too long (%zu bytes)", text.size());
        return stack.clear();
    }
    // Every word opens one bracket: the records are sized once, not grown
    // word by word (a long text would otherwise move them over and again).
    // The guess is capped, since a faulty text may hold brackets only.
    const auto brackets = std::count(text.begin(), text.end(), '[');
    // Three words reserve three records and 10000 brackets only 4096; the cap does not limit how
    // many words are parsed.
    stack.reserveMore(static_cast<int32_t>(std::min<std::ptrdiff_t>(brackets, COMMAND_RESERVE_LIMIT)));
    CommandTextParser parser(text);
    int32_t pos = 0;
    while (true) {
        // Fetched anew for each word, since a later append may move the records and leave an older
        // reference dangling.
        CameraCommand& command = stack.append();
        pos = parser.parseWord(command, pos);
        if (pos < 0)
            return stack.clear();
        // A word that succeeds has consumed at least its two brackets, so the position grows on
        // each pass and the loop ends.
        if (pos == parser.length())
            return true;
    }
}

} // namespace kv
