// The .trk text of a lip-sync track: a [common] section with the sampling
// rate, a [channels] section naming the data's columns, and a [data] section
// of TAB-separated rows, one frame each. Numbers read as far as they go, in
// the C locale, and text that is no number reads as 0.
#include "model/anim/MorphTrack.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kv {

namespace {

// Without a [common] section these give 22050 / 256, about 86.13 frames a second.
constexpr int32_t DEFAULT_NUMERATOR = 22050;
constexpr int32_t DEFAULT_DENOMINATOR = 256;
// Keys are in lower case because each line is lowered before it is compared.
constexpr std::string_view NUMERATOR_KEY = "samplespersecnumerator";
constexpr std::string_view DENOMINATOR_KEY = "samplespersecdenominator";

enum class TrackSection { NONE, COMMON, CHANNELS, DATA };

std::string_view skipBlanks(std::string_view text)
{
    // from_chars skips no white space itself, so both number readers call this first.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                                  text[i] == '\v' || text[i] == '\f'))
        ++i;
    return text.substr(i);
}

// atoi's reading, without its overflow: the value is held at the int range.
int32_t leadingInteger(std::string_view text)
{
    text = skipBlanks(text);
    // from_chars accepts a minus sign but no plus, so a plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // On overflow from_chars leaves the value untouched, so the sign in the text picks the limit.
    // Values that fit 64 bits but not 32 are held below: 3000000000 becomes 2147483647.
    if (error == std::errc::result_out_of_range)
        return !text.empty() && text.front() == '-' ? std::numeric_limits<int32_t>::min()
                                                    : std::numeric_limits<int32_t>::max();
    if (error != std::errc())
        return 0;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// atof's reading.
float leadingFloat(std::string_view text)
{
    text = skipBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // A value outside the range of double is an error here too and reads as 0, where the integer
    // reader holds it at a limit.
    if (error != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The <= lets text that ends in a newline give one last empty line, and empty text give a
    // single one. The views point into the caller's text, which has to outlive them.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

int32_t channelNamed(std::string_view name)
{
    // The name must already be lowered, and nothing is trimmed: "mbp" gives 5, while "mbp" with a
    // trailing blank gives -1.
    for (size_t c = 0; c < MORPH_CHANNEL_COUNT; ++c)
        if (lowered(MORPH_CHANNEL_NAMES[c]) == name)
            return static_cast<int32_t>(c);
    return -1;
}

} // namespace

bool parseTrackText(std::string_view text, KvMorphAnimationDataInstance& out)
{
    // The column each channel reads from; -1 unbound.
    std::array<int32_t, MORPH_CHANNEL_COUNT> columnOf{};
    columnOf.fill(-1);
    // The section in force decides how a line is read. Sections may come in any order or return,
    // but a data row uses the channels bound so far, so rows ahead of [channels] become frames of
    // zeros.
    TrackSection section = TrackSection::NONE;
    int32_t numerator = DEFAULT_NUMERATOR;
    int32_t denominator = DEFAULT_DENOMINATOR;
    // Starts at -1 so that the first channel line becomes column 0.
    int32_t column = -1;
    std::vector<MorphFrame> frames;

    const std::vector<std::string_view> lines = splitLines(text);
    for (size_t number = 0; number < lines.size(); ++number) {
        const std::string line = lowered(lines[number]);
        // Line numbers in the log count from 0.
        const int32_t lineIndex = static_cast<int32_t>(number);
        if (line == "[common]") {
            section = TrackSection::COMMON;
            continue;
        }
        if (line == "[channels]") {
            section = TrackSection::CHANNELS;
            continue;
        }
        if (line == "[data]") {
            section = TrackSection::DATA;
            continue;
        }
        // Blank lines are dropped before the section is looked at, so they neither count as a
        // channel column nor add a frame.
        if (line.empty())
            continue;
        switch (section) {
        case TrackSection::NONE:
            logger().error("Unexpected line [%i] value [%s] Expected paragraph", lineIndex, line.c_str());
            return false;
        case TrackSection::COMMON:
            // The number is whatever follows the key after blanks. With an equals sign in between
            // it reads as 0, which is refused after the loop. Lines with other keys are ignored.
            if (line.starts_with(NUMERATOR_KEY))
                numerator = leadingInteger(std::string_view(line).substr(NUMERATOR_KEY.size()));
            else if (line.starts_with(DENOMINATOR_KEY))
                denominator = leadingInteger(std::string_view(line).substr(DENOMINATOR_KEY.size()));
            break;
        case TrackSection::CHANNELS: {
            if (column == std::numeric_limits<int32_t>::max()) {
                logger().error("Morph track: too many channel columns at line %i", lineIndex);
                return false;
            }
            // An unknown name still takes up a column, so the data may carry columns that are not
            // used: with the lines "x" and "a", channel A reads from column 1.
            ++column;
            const int32_t channel = channelNamed(line);
            if (channel < 0)
                break;
            if (columnOf[static_cast<size_t>(channel)] >= 0) {
                logger().error("Channel [%s] defined twice at line %i", MORPH_CHANNEL_NAMES[static_cast<size_t>(channel)],
                    lineIndex);
                return false;
            }
            columnOf[static_cast<size_t>(channel)] = column;
            break;
        }
        case TrackSection::DATA: {
            // Channels that are unbound, or whose column lies beyond the end of a short row, keep
            // this 0.
            MorphFrame frame{};
            std::vector<std::string_view> fields;
            std::string_view rest = line;
            // Adjacent tabs give an empty field rather than being merged, so later columns keep
            // their place: "0.1", tab, tab, "0.3" makes three fields, and the middle one reads as
            // 0.
            for (;;) {
                const size_t tab = rest.find('\t');
                fields.push_back(rest.substr(0, tab));
                if (tab == std::string_view::npos)
                    break;
                rest.remove_prefix(tab + 1);
            }
            for (size_t c = 0; c < MORPH_CHANNEL_COUNT; ++c) {
                const int32_t from = columnOf[c];
                if (from >= 0 && static_cast<size_t>(from) < fields.size())
                    frame[c] = leadingFloat(fields[static_cast<size_t>(from)]);
            }
            frames.push_back(frame);
            break;
        }
        }
    }
    if (frames.empty()) {
        logger().error("Morph track has no frames");
        return false;
    }
    // Ruled out before the division below.
    if (numerator == 0 || denominator == 0) {
        logger().error("Morph track: invalid sampling rate %i / %i", numerator, denominator);
        return false;
    }
    const double n = static_cast<double>(frames.size());
    // Frames a second divided by the frame count gives 1 / length. With the defaults, 172 frames
    // last 172 * 256 / 22050, about 2.0 seconds, so the rate is about 0.5.
    const double rate = (static_cast<double>(numerator) / denominator) / n;
    // Catches a quotient made negative by one negative number; two negative ones cancel and pass.
    if (!std::isfinite(rate) || !(rate > 0.0)) {
        logger().error("Morph track: invalid sampling rate %i / %i", numerator, denominator);
        return false;
    }
    // The result is touched only from here on, when nothing can be refused any more.
    out.rate = rate;
    out.frameStep = 1.0 / n;
    out.frames = std::move(frames);
    return true;
}

} // namespace kv
