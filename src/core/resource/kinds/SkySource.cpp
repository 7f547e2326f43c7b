/*
 * Turns sky text into records, one for each pair of time of day and weather. parseSkySource
 * lower-cases a copy of the text and has one SkySourceReader fill the records in turn. For each
 * pair the reader finds the start of the part, then looks up the keys from there and hands their
 * positions to SkyNumberReader. Values that are not found are left alone, so the caller must pass
 * records that already hold defaults.
 */
#include "core/resource/kinds/SkySource.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace kv {
namespace {

// Indexed by time of day, in the same order as SKY_TIME_DEFAULTS. The names must stay lower case,
// since they are searched for in lower-cased text.
constexpr const char* SKY_TIME_NAMES[SKY_TIME_OF_DAY_COUNT] = {"morning", "day", "evening", "nighttime"};
constexpr const char* SKY_WEATHER_NAMES[SKY_WEATHER_COUNT] = {"clear", "clouds", "rain", "fog"};
constexpr float SKY_COLOUR_SCALE = 255.0f;

// Holds the defaults that depend on the time of day; defaultSkyData sets the remaining fields to
// the same constants for every record.
struct SkyTimeDefaults {
    std::array<float, 3> skyColor;
    std::array<float, 3> starsColor;
    std::array<float, 3> cloudsColor;
    std::array<float, 3> horizonColor;
    float fogNear;
};

constexpr SkyTimeDefaults SKY_TIME_DEFAULTS[SKY_TIME_OF_DAY_COUNT] = {
    {{0.7f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}, {0.7f, 0.6f, 0.6f}, {0.85f, 0.8f, 0.8f}, 80.0f},
    {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.85f, 0.85f, 0.85f}, 100.0f},
    {{0.4f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.7f}, {0.6f, 0.5f, 0.5f}, {0.75f, 0.7f, 0.7f}, 100.0f},
    {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.2f, 0.2f, 0.22f}, {0.01f, 0.01f, 0.05f}, 100.0f},
};

// A number as the C library's atof reads it in the C locale: the longest
// decimal prefix, 0 when there is none; values beyond the float range
// become infinities rather than an undefined conversion.
float skyNumberAt(std::string_view text, size_t position)
{
    // The token ends at a blank, tab, carriage return or comma. A line feed is not in this list,
    // but the conversion stops at it by itself.
    size_t end = position;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != ',')
        ++end;
    double value = 0.0;
    const char* const first = text.data() + position;
    const auto [stop, error] = std::from_chars(first, text.data() + end, value);
    // from_chars leaves value unchanged in this case, so the sign and the direction have to be
    // taken from the text: "1e400" becomes infinity and "1e-400" becomes zero.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: a negative exponent or a
        // number below 1 underflows to zero, anything else is an infinity.
        const std::string_view digits(first, static_cast<size_t>(stop - first));
        const size_t exponent = digits.find_first_of("eE");
        const bool tiny = (exponent != std::string_view::npos && exponent + 1 < digits.size() &&
                           digits[exponent + 1] == '-') ||
            digits.find_first_of("123456789") > digits.find('.');
        const bool negative = *first == '-';
        if (tiny)
            return negative ? -0.0f : 0.0f;
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // Reached when no number can be formed, as with a lone "-".
    if (error != std::errc())
        return 0.0f;
    // A value can fit a double and still be too large for a float: "1e39" parses, but exceeds the
    // float maximum of about 3.4e38 and becomes infinity.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::signbit(value) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// Reads numbers one after the other from a position of the text.
class SkyNumberReader {
public:
    SkyNumberReader(std::string_view text, size_t position) : text_(text), position_(position) {}

    float next()
    {
        // Moves to the next digit or minus sign, across line ends and words alike. At the end of
        // the text the result is 0, so a caller can't tell a missing number from a written zero.
        while (position_ < text_.size() && !(text_[position_] >= '0' && text_[position_] <= '9') &&
               text_[position_] != '-')
            ++position_;
        if (position_ >= text_.size())
            return 0.0f;
        const float value = skyNumberAt(text_, position_);
        // Skips the rest of the token, so that "102abc7" counts as the one number 102 and the 7 is
        // not taken as the next.
        while (position_ < text_.size() && text_[position_] != ' ' && text_[position_] != '\t' &&
               text_[position_] != '\r' && text_[position_] != ',')
            ++position_;
        return value;
    }

private:
    std::string_view text_;
    size_t position_;
};

// Keeps views of the text and the source name, so both must outlive the reader. read() sets the
// members that the private lookups use, so it has to run before them.
class SkySourceReader {
public:
    SkySourceReader(std::string_view text, std::string_view sourceName) : text_(text), sourceName_(sourceName) {}

    void read(int32_t timeOfDay, int32_t weather, SkyRecord& r)
    {
        timeOfDay_ = timeOfDay;
        weather_ = weather;
        // The brackets belong to the marker, so a bare word such as "day" elsewhere in the text
        // does not open a section.
        const std::string timeMarker = std::string("[") + SKY_TIME_NAMES[timeOfDay] + "]";
        const std::string weatherMarker = std::string("(") + SKY_WEATHER_NAMES[weather] + ")";
        part_ = std::string_view::npos;
        const size_t timeAt = text_.find(timeMarker);
        if (timeAt != std::string_view::npos)
            part_ = text_.find(weatherMarker, timeAt + timeMarker.size());
        // Without the marker pair the record keeps what it held.
        if (part_ == std::string_view::npos)
            return;
        part_ += weatherMarker.size();
        colour("skycolor", r.skyColor);
        colour("horizontcolor", r.horizonColor);
        colour("cloudscolor", r.cloudsColor);
        colour("starscolor", r.starsColor);
        single("cloudsspeed", r.cloudsSpeed);
        single("skyfog", r.skyFog);
        // The order of the pointers is the order of the values in the text: near first, then far.
        float* const fogtime[] = {&r.fogNear, &r.fogFar};
        list("fogtime", fogtime);
        float* const depth[] = {&r.depthNearBase, &r.depthNearScale, &r.depthFarBase, &r.depthFarScale,
                                &r.depthAmount};
        list("depth", depth);
        float* const bloom[] = {&r.bloom[0], &r.bloom[1], &r.bloom[2]};
        list("bloom", bloom);
    }

private:
    // Where the key's value starts, or npos when the key is missing.
    size_t valueStart(std::string_view key) const
    {
        // The search begins behind the weather marker and has no upper end. It matches the key as
        // plain characters, not as a whole word.
        const size_t at = text_.find(key, part_);
        return at == std::string_view::npos ? at : at + key.size();
    }

    void colour(std::string_view key, std::array<float, 3>& value) const
    {
        const size_t start = valueStart(key);
        if (start == std::string_view::npos)
            return;
        // One reader serves the three channels, so each call goes on where the last one stopped.
        // 102 is stored as 102 / 255 = 0.4.
        SkyNumberReader numbers(text_, start);
        for (float& channel : value)
            channel = numbers.next() / SKY_COLOUR_SCALE;
    }

    void single(std::string_view key, float& value) const
    {
        const size_t start = valueStart(key);
        if (start != std::string_view::npos)
            value = SkyNumberReader(text_, start).next();
    }

    // The n-th value follows the (n-1)-th "," after the key; the first one
    // counts only when a "," follows it. Each value is sought from the key.
    template <size_t N>
    void list(std::string_view key, float* const (&values)[N]) const
    {
        const size_t start = valueStart(key);
        if (start == std::string_view::npos)
            return;
        for (size_t n = 0; n < N; ++n) {
            // For "fogtime 100, 1500", n = 0 needs one comma merely to exist and reads 100 from
            // the key on, while n = 1 needs the same comma and reads 1500 behind it. From there
            // on, value n needs n commas.
            const size_t commasNeeded = n == 0 ? 1 : n;
            size_t at = start;
            size_t found = 0;
            for (; found < commasNeeded; ++found) {
                const size_t comma = text_.find(',', at);
                if (comma == std::string_view::npos)
                    break;
                at = comma + 1;
            }
            // With two commas left after the key, three values are present, so the message names
            // argument 4. The loop goes on, and a list of five reports that for both n = 3 and n =
            // 4.
            if (found < commasNeeded) {
                logger().error("Sky [%s]: Expected %i arg for [%s] (%s:%s)", std::string(sourceName_).c_str(),
                               static_cast<int>(found + 2), std::string(key).c_str(), SKY_WEATHER_NAMES[weather_],
                               SKY_TIME_NAMES[timeOfDay_]);
                continue;
            }
            *values[n] = SkyNumberReader(text_, n == 0 ? start : at).next();
        }
    }

    std::string_view text_;
    std::string_view sourceName_;
    // The position just behind the current weather marker, or npos if the pair was not found.
    size_t part_ = std::string_view::npos;
    int32_t timeOfDay_ = 0;
    int32_t weather_ = 0;
};

} // namespace

const char* skyTimeOfDayName(int32_t timeOfDay)
{
    return timeOfDay >= 0 && timeOfDay < SKY_TIME_OF_DAY_COUNT ? SKY_TIME_NAMES[timeOfDay] : "";
}

const char* skyWeatherName(int32_t weather)
{
    return weather >= 0 && weather < SKY_WEATHER_COUNT ? SKY_WEATHER_NAMES[weather] : "";
}

KvSkyDataInstance defaultSkyData()
{
    KvSkyDataInstance sky;
    for (int32_t time = 0; time < SKY_TIME_OF_DAY_COUNT; ++time) {
        const SkyTimeDefaults& defaults = SKY_TIME_DEFAULTS[time];
        for (int32_t weather = 0; weather < SKY_WEATHER_COUNT; ++weather) {
            // A reference into sky, so the assignments below change the table itself.
            SkyRecord& r = sky.record(time, weather);
            r.skyColor = defaults.skyColor;
            r.starsColor = defaults.starsColor;
            r.cloudsColor = defaults.cloudsColor;
            r.horizonColor = defaults.horizonColor;
            r.fogNear = defaults.fogNear;
            r.fogFar = 1500.0f;
            r.skyFog = 0.003f;
            r.cloudsSpeed = 0.01f;
            r.depthAmount = 0.5f;
            r.depthNearBase = 0.0f;
            r.depthNearScale = -0.2f;
            r.depthFarBase = 4.0f;
            r.depthFarScale = 5.0f;
            r.bloom = {0.6f, 1.0f, 1.0f};
        }
    }
    return sky;
}

void parseSkySource(std::string_view source, std::string_view sourceName, KvSkyDataInstance& sky)
{
    // This copy must stay alive and unchanged while the reader holds a view of it.
    std::string text(source);
    for (char& c : text)
        c = lowerAscii(c);
    SkySourceReader reader(text, sourceName);
    for (int32_t time = 0; time < SKY_TIME_OF_DAY_COUNT; ++time)
        for (int32_t weather = 0; weather < SKY_WEATHER_COUNT; ++weather)
            reader.read(time, weather, sky.record(time, weather));
}

} // namespace kv
