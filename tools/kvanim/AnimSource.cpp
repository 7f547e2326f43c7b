/*
 * Parses the text sources of animations and tracker maps into the images that the animation file
 * writers store. Animation lines are first gathered per bone, with move, turn and scale lines
 * going to the latest bone; only when the text has ended are the bones sorted and their keys laid
 * out in one shared pool that the channels index. Events go into the image, notes into a separate
 * text. Both parsers stop at the first bad line and return its error with a partial result, so the
 * error has to be checked first.
 */
#include "kvanim/AnimSource.h"

#include "common/SourceWords.h"
#include "core/math/Quaternion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace kv {
namespace {

using tools::lineError;
using tools::parseFloat;

// Takes digits with an optional minus only: "12" is read; "12.5", "+12" and a value beyond int32
// are refused.
bool parseInt(const std::string& word, int32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// The rest of a line after `words` words, blanks around it cut.
std::string restAfter(const std::string& line, size_t words)
{
    // Skips words by finding each one's start and then its end: for "event 3 9 big step" and three
    // words the rest is "big step".
    size_t at = 0;
    for (size_t i = 0; i < words; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? at : line.find_first_of(" \t", at);
        if (at == std::string::npos)
            return {};
    }
    const size_t begin = line.find_first_not_of(" \t", at);
    if (begin == std::string::npos)
        return {};
    // The \r is cut here too, so a line ending in CR LF gives the same name.
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

// The keys of one kind of a track: a frame and the values of that frame.
struct KeyRun {
    // Frame of the first entry; entry i belongs to frame start + i, so no frame numbers are kept.
    int32_t start = 0;
    std::vector<std::vector<float>> frames;
};

struct TrackSource {
    std::string name;
    KeyRun move, turn, scale;
};

void addChannels(const KeyRun& run, AnimKeyChannel* channels, size_t count, std::vector<float>& pool)
{
    if (run.frames.empty())
        return;
    // Keys are stored channel after channel, not frame after frame: two move frames on an empty
    // pool give x keys 0 to 1, y 2 to 3 and z 4 to 5, with lastKey inclusive.
    for (size_t c = 0; c < count; ++c) {
        channels[c].startFrame = run.start;
        channels[c].firstKey = static_cast<int32_t>(pool.size());
        for (const std::vector<float>& values : run.frames)
            pool.push_back(values[c]);
        channels[c].lastKey = static_cast<int32_t>(pool.size()) - 1;
    }
}

std::string addKey(KeyRun& run, int32_t frame, std::vector<float> values)
{
    // The first key may be at any frame, the next must follow without a gap: with start 5 and
    // three entries only frame 8 is taken.
    if (!run.frames.empty() && frame != run.start + static_cast<int32_t>(run.frames.size()))
        return "keys of one kind go a frame a line";
    if (run.frames.empty())
        run.start = frame;
    run.frames.push_back(std::move(values));
    return {};
}

} // namespace

AnimSourceResult parseAnimSource(const std::string& text)
{
    AnimSourceResult result;
    std::vector<TrackSource> tracks;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    const auto fail = [&result, &number](const std::string& what) {
        result.error = lineError(number, what);
        return std::move(result);
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        if (command == "frames") {
            int32_t frames = 0;
            if (args.size() != 1 || !parseInt(args[0], frames) || frames < 0)
                return fail("frames takes a count");
            result.animation.frameCount = static_cast<uint32_t>(frames);
        } else if (command == "loop") {
            result.animation.flags |= KvAnimData::ANIM_LOOP;
        } else if (command == "bone") {
            const std::string name = restAfter(line, 1);
            if (name.empty() || name.size() > 127)
                return fail("bone takes a name of 1 to 127 characters");
            tracks.push_back({name, {}, {}, {}});
        } else if (command == "move" || command == "scale" || command == "turn") {
            if (tracks.empty())
                return fail(command + " needs a bone above it");
            const size_t wanted = command == "turn" ? 5 : 4;
            int32_t frame = 0;
            std::vector<float> values(wanted - 1);
            // The count is tested first, so args[0] and args[i] exist when they are read.
            bool read = args.size() == wanted && parseInt(args[0], frame) && frame >= 0;
            for (size_t i = 1; read && i < wanted; ++i)
                read = parseFloat(args[i], values[i - 1]);
            if (!read)
                return fail(command + (command == "turn" ? " takes a frame, an axis and degrees" : " takes a frame and x y z"));
            TrackSource& track = tracks.back();
            std::string error;
            if (command == "turn") {
                const float length = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
                if (length <= 0.0f)
                    return fail("turn needs an axis");
                // A quaternion holds half the angle, so degrees * pi / 360. For 90 degrees about 0
                // 0 2, half is pi / 4, s is 0.7071 / 2, and the result is 0, 0, 0.7071, 0.7071;
                // dividing by the length lets the axis have any size above zero.
                const float half = values[3] * std::numbers::pi_v<float> / 360.0f;
                const float s = std::sin(half) / length;
                error = addKey(track.turn, frame, {values[0] * s, values[1] * s, values[2] * s, std::cos(half)});
            } else {
                error = addKey(command == "move" ? track.move : track.scale, frame, values);
            }
            if (!error.empty())
                return fail(error);
        } else if (command == "event" || command == "note") {
            int32_t from = 0;
            int32_t to = 0;
            // Taken from the raw line, which keeps the blanks inside the text; a line with too few
            // words gives an empty text and is refused below.
            const std::string eventText = restAfter(line, 3);
            if (args.size() < 3 || !parseInt(args[0], from) || !parseInt(args[1], to) || eventText.empty() ||
                eventText.size() > 127)
                return fail(command + " takes from, to and a text of at most 127 characters");
            if (command == "event")
                result.animation.events.push_back(makeAnimEvent(eventText, from, to));
            else
                result.events += animEventLine(from, to, eventText);
        } else {
            return fail("unknown line [" + command + "]");
        }
    }
    // Done before the keys are pooled, so the pool follows the order of the tracks; bones of the
    // same name keep their source order.
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const TrackSource& a, const TrackSource& b) { return a.name < b.name; });
    // Computed after the loop because a frames line may come after the bones; 30 frames end at 29,
    // and 0 frames give 0, not -1.
    const int32_t lastFrame = std::max<int32_t>(static_cast<int32_t>(result.animation.frameCount) - 1, 0);
    for (const TrackSource& source : tracks) {
        AnimTrackImage& track = result.animation.tracks.emplace_back();
        track.name = source.name;
        track.lastFrame = lastFrame;
        addChannels(source.move, track.translation.data(), 3, result.animation.keys);
        addChannels(source.turn, track.rotation.data(), 4, result.animation.keys);
        addChannels(source.scale, track.scale.data(), 3, result.animation.keys);
    }
    return result;
}

AnimMapSourceResult parseAnimMapSource(const std::string& text)
{
    AnimMapSourceResult result;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        std::array<float, TrackerMapEntry::WEIGHT_COUNT> weight {};
        bool read = command == "entry";
        for (float& value : weight) {
            std::string word;
            read = read && (words >> word) && parseFloat(word, value);
        }
        const std::string name = restAfter(line, 1 + weight.size());
        if (!read || name.empty() || name.size() > 127) {
            result.error = lineError(number, "entry takes five weights and a bone name of 1 to 127 characters");
            return result;
        }
        result.map.entries.push_back(makeTrackerMapEntry(name, weight));
    }
    // writeAnimMapFile keeps the list's order, and the reader expects it sorted by name.
    std::stable_sort(result.map.entries.begin(), result.map.entries.end(),
                     [](const TrackerMapEntry& a, const TrackerMapEntry& b) { return a.nameView() < b.nameView(); });
    return result;
}

} // namespace kv
