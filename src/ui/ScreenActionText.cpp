// The text source of one screen action, read with the engine's field reader.
#include "core/stream/DataStream.h"
#include "core/text/TextFieldReader.h"
#include "ui/ScreenAction.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace kv {
namespace {

bool isLeadingBlank(char c)
{
    // The six blanks are spelled out instead of calling isspace, whose answer depends on the
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number at the start of `text` after blanks, as atoi reads it; 0 when
// there is none. Out-of-range values are clamped. Locale-free.
int32_t leadingInteger(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && isLeadingBlank(text[at]))
        ++at;
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over here; without
    // this "+12" would read as 0.
    if (at < text.size() && text[at] == '+')
        ++at;
    long long value = 0;
    // Parsing stops at the first character that is not part of the number, so "12abc" gives 12.
    // The end position is not needed, as trailing text is accepted.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    // Too many digits even for long long. `at` still points at the sign or first digit, and this
    // error arises only when digits were there, so indexing the text is in range.
    if (error == std::errc::result_out_of_range)
        return text[at] == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    if (error != std::errc())
        return 0;
    // Values that fit long long but not int32_t are clamped before the cast: "3000000000" becomes
    // 2147483647.
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The decimal number at the start of `text` after blanks, as atof reads it
// in the C locale; 0 when there is none.
float leadingReal(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && isLeadingBlank(text[at]))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    (void)end;
    // An out-of-range number also ends here and gives 0, unlike the integer form, which clamps.
    if (error != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

// Reads one required field; a missing one is reported by the field reader,
// and the value stays.
bool readTextField(DataStream& stream, const char* field, const std::string& source, std::string& value)
{
    int32_t bytes = 0;
    return readValidData(stream, field, std::string(), bytes, value, source, false) == TEXT_FIELD_FOUND;
}

void readIntegerField(DataStream& stream, const char* field, const std::string& source, int32_t& out)
{
    std::string value;
    // `out` is written only when the field was found, so a missing field keeps the default the
    // action was reset to.
    if (readTextField(stream, field, source, value))
        out = leadingInteger(value);
}

void readRealField(DataStream& stream, const char* field, const std::string& source, float& out)
{
    std::string value;
    if (readTextField(stream, field, source, value))
        out = leadingReal(value);
}

} // namespace

ScreenActionTextResult readScreenActionGridText(DataStream& stream, const std::string& source, ScreenAction& action)
{
    std::string value;
    for (int32_t y = 0; y < ScreenAction::GRID_ROWS; ++y) {
        char field[8] = {};
        // Two digits are a minimum width, not a limit: row 7 asks for "d07" and row 123 for
        // "d123".
        std::snprintf(field, sizeof(field), "d%02d", static_cast<int>(y));
        // A missing row gives up on the whole grid; rows read before it stay set in `action`, so a
        // caller must not use the action after ACTION_TEXT_BROKEN.
        if (!readTextField(stream, field, source, value)) {
            reportTextError(stream, source, "broken screen action image character. Expected data field [%s]", field);
            return ACTION_TEXT_BROKEN;
        }
        // A short row is milder than a missing one: it is reported, its cells keep their earlier
        // state, and reading goes on with the next row. Characters beyond GRID_COLUMNS in a longer
        // row are ignored.
        if (value.size() < static_cast<size_t>(ScreenAction::GRID_COLUMNS)) {
            reportTextError(stream, source, "broken screen action image character. Expected line len %i, but found %i",
                            ScreenAction::GRID_COLUMNS, static_cast<int>(value.size()));
            continue;
        }
        for (int32_t x = 0; x < ScreenAction::GRID_COLUMNS; ++x) {
            const char c = value[static_cast<size_t>(x)];
            // The match is exact, so a lower-case 'x' breaks the grid too.
            if (c != 'X' && c != '.') {
                reportTextError(stream, source,
                                "broken screen action image character. Expected [X] or [.], but found [%02X]",
                                static_cast<unsigned>(static_cast<unsigned char>(c)));
                return ACTION_TEXT_BROKEN;
            }
            action.setCell(x, y, c == 'X');
        }
    }
    return ACTION_TEXT_READ;
}

ScreenActionTextResult readScreenActionText(DataStream& stream, const std::string& source, ScreenAction& action)
{
    // Starts from defaults so that a reused object carries no cells or values over from the action
    // read before.
    action = ScreenAction();
    std::string value;
    int32_t bytes = 0;
    // No further "grid" field is the ordinary end of the list, so it has its own result, apart
    // from ACTION_TEXT_BROKEN.
    if (readValidData(stream, "grid", "screen", bytes, value, source, true) != TEXT_FIELD_FOUND)
        return ACTION_TEXT_END;
    copyString128(action.name, value);
    // An empty name would sort first yet could never be found again.
    const bool unnamed = action.name[0] == '\0';
    // Only reported at this point: the remaining fields and the grid are still read, so that the
    // stream moves past this block before the caller asks for the next action.
    if (unnamed)
        reportTextError(stream, source, "screen action without a name: its block is dropped");
    readIntegerField(stream, "order", source, action.order);
    readIntegerField(stream, "help.x", source, action.help.x);
    readIntegerField(stream, "help.y", source, action.help.y);
    readRealField(stream, "color.r", source, action.red);
    readRealField(stream, "color.g", source, action.green);
    readRealField(stream, "color.b", source, action.blue);
    readIntegerField(stream, "flags", source, action.flags);
    if (readScreenActionGridText(stream, source, action) == ACTION_TEXT_BROKEN)
        return ACTION_TEXT_BROKEN;
    // A broken grid has already returned above, so it wins over a missing name; a skipped action
    // tells the caller to drop this one and carry on.
    return unnamed ? ACTION_TEXT_SKIPPED : ACTION_TEXT_READ;
}

} // namespace kv
