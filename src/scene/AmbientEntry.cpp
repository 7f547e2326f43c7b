#include "scene/AmbientEntry.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace kv {

namespace {

// The channel names an entry may begin with, by channel number.
constexpr std::array<const char*, 5> AMBIENT_CHANNEL_PREFIXES{"effect", "voice", "ambient", "ambient_loop", "music"};

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

float ambientRangeNumber(const std::string& text)
{
    std::string number = text;
    std::replace(number.begin(), number.end(), ',', '.');
    size_t start = number.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0.0f;
    if (number[start] == '+')
        ++start;
    // from_chars reads in the C locale whatever the process locale is.
    float value = 0.0f;
    const auto [end, error] = std::from_chars(number.data() + start, number.data() + number.size(), value);
    (void)end;
    // "inf" and "nan" read as numbers too: a delay that never ends would
    // keep its sound waiting for ever.
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

AmbientEntry parseAmbientEntry(const std::string& text, ScriptVariable* cell, const std::string& range)
{
    AmbientEntry entry;
    entry.name = text.substr(0, AmbientEntry::MAX_NAME);
    entry.cell = cell;
    if (!entry.name.empty() && entry.name.front() == '#') {
        entry.name.erase(0, 1);
        entry.once = true;
    }
    for (size_t channel = 0; channel < AMBIENT_CHANNEL_PREFIXES.size(); ++channel) {
        const std::string prefix = std::string(AMBIENT_CHANNEL_PREFIXES[channel]) + ":";
        if (startsWith(entry.name, prefix)) {
            entry.channel = static_cast<int32_t>(channel);
            entry.name.erase(0, prefix.size());
            break;
        }
    }
    if (!range.empty()) {
        entry.once = true;
        const size_t split = range.find(';');
        const float low = ambientRangeNumber(range.substr(0, split));
        const float high = split == std::string::npos ? low : ambientRangeNumber(range.substr(split + 1));
        entry.startDelay = low;
        entry.delaySpread = high - low;
    }
    return entry;
}

} // namespace kv
