/*
 * Splits description text into numbered lines of words and turns words into numbers, vectors and
 * poses. The words are views into the text, so the text must stay alive and unchanged while they
 * are in use. The readers return false or null on bad input and leave the report to the caller,
 * who knows the line number.
 */
#include "kvscene/SourceLines.h"

#include "scene/pose/KvPose.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kv {

namespace {

std::vector<std::string_view> sourceWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        // A last word with no blank after it gives npos, which min cuts to the end of the line.
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

} // namespace

void forEachSourceLine(std::string_view text,
                       const std::function<void(int32_t, const std::vector<std::string_view>&)>& take)
{
    int32_t number = 0;
    size_t at = 0;
    // The test is <= so that a last line without a newline, or an empty text, still ends the loop
    // properly: end is then text.size() and at becomes one more. Blank and comment lines are
    // counted too, which keeps the numbers those of an editor.
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::vector<std::string_view> words = sourceWords(text.substr(at, end - at));
        ++number;
        if (!words.empty() && words[0].front() != '#')
            take(number, words);
        at = end + 1;
    }
}

bool sourceNumber(std::string_view word, float& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // Requiring stop == end refuses trailing characters, as in 1.5x; from_chars also accepts inf
    // and nan, which isfinite turns away. On false the value may already have been changed.
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool sourceVector(const std::vector<std::string_view>& words, size_t first, Vector3& out)
{
    // The size test comes first and guards the three reads. A bad second or third number leaves
    // the earlier parts of out set.
    return words.size() >= first + 3 && sourceNumber(words[first], out.x) && sourceNumber(words[first + 1], out.y) &&
           sourceNumber(words[first + 2], out.z);
}

std::unique_ptr<KvPose> sourcePoseLine(const std::vector<std::string_view>& words, bool turnAllowed,
                                       std::string& problem)
{
    // For pose Trigger door 1 0 -2 turn 90 there are eight words, with turn at index 6 and the
    // angle at 7.
    const bool turned = turnAllowed && words.size() == 8 && words[6] == "turn";
    if (words.size() != 6 && !turned) {
        problem = turnAllowed ? "pose takes <kind> <name> <x y z> [turn <degrees>]" : "pose takes <kind> <name> <x y z>";
        return nullptr;
    }
    const std::string kindName(words[1]);
    const std::string name(words[2]);
    const int32_t kind = poseKindByName(kindName);
    if (kind < 0 || kind >= KVPOSE_KIND_COUNT) {
        problem = "pose [" + name + "]: unknown kind [" + kindName + "]";
        return nullptr;
    }
    if (name.size() > KvPose::NAME_LIMIT) {
        problem = "name [" + name + "] is longer than 127 characters";
        return nullptr;
    }
    PoseMatrix placement;
    if (!sourceVector(words, 3, placement.origin)) {
        problem = "pose [" + name + "]: x y z are not three numbers";
        return nullptr;
    }
    float degrees = 0.0f;
    if (turned && !sourceNumber(words[7], degrees)) {
        problem = "pose [" + name + "]: turn is not a number";
        return nullptr;
    }
    std::unique_ptr<KvPose> made = KvPose::create(kind);
    if (!made) {
        problem = "pose [" + name + "]: the pose family makes no " + kindName;
        return nullptr;
    }
    constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;
    // A turn of 90 becomes about 1.5708 radians around the y axis; without a turn the rotation
    // stays as PoseMatrix starts it.
    if (turned)
        placement.rotation = PoseMatrix::fromAxisAngle(degrees * DEGREES_TO_RADIANS, Vector3{0.0f, 1.0f, 0.0f});
    made->setName(name);
    made->pose = placement;
    return made;
}

} // namespace kv
