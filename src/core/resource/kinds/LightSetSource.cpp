/*
 * Turns the text of a light set into a record. A lower-cased copy of the text is searched once for
 * each row of a table that links a section and key to the floats they fill. A number reader then
 * starts just behind the key found and takes as many numbers as the row asks for. Each row starts
 * its search from the top of the text, so neither the order of the rows nor that of the keys
 * within a section matters.
 */
#include "core/resource/kinds/LightSetSource.h"

#include "core/util/StringUtils.h"

#include <string>

namespace kv {
namespace {

constexpr float LIGHT_SOURCE_COLOUR_SCALE = 255.0f;

// Reads numbers one after the other from a position of the text.
class LightSetNumberReader {
public:
    LightSetNumberReader(std::string_view text, size_t position) : text_(text), position_(position) {}

    float next()
    {
        std::string collected;
        for (; position_ < text_.size(); ++position_) {
            const char c = text_[position_];
            // A blank or line end closes a number only once something has been collected, so in "
            // = 128, 64 32" the first call skips " = " and collects "128,", and the second begins
            // at the blank and collects "64". Other characters don't separate numbers: "1-2" is
            // collected as "12".
            if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
                collected += c;
            } else if ((c == ' ' || c == '\n' || c == '\r') && !collected.empty()) {
                break;
            }
        }
        return stringToFloat(collected);
    }

private:
    // Only a view, so the text has to outlive the reader.
    std::string_view text_;
    size_t position_;
};

struct LightSetSourceKey {
    const char* section;
    const char* key;
    // Points into the record being filled, so a row is valid only while that record stays in
    // place.
    float* value;
    int32_t count;
    bool colour;
};

// Where the value of a key starts, or npos when its section or key is missing.
size_t lightSetValueStart(std::string_view text, const char* section, const char* key)
{
    const std::string_view sectionWord(section);
    const size_t sectionAt = text.find(sectionWord);
    if (sectionAt == std::string_view::npos)
        return std::string_view::npos;
    const std::string_view keyWord(key);
    // The search runs to the end of the text and doesn't stop at the next section word. If
    // "ambient" is absent under "exterior" but present under a later "interior", both sections
    // take that value.
    const size_t keyAt = text.find(keyWord, sectionAt + sectionWord.size());
    return keyAt == std::string_view::npos ? keyAt : keyAt + keyWord.size();
}

} // namespace

LightSet parseLightSetSource(std::string_view source, std::string_view name)
{
    std::string text(source);
    // The table's words are lower case and the search is exact, so the copy is folded to match;
    // the set's name is left as given.
    for (char& c : text)
        c = lowerAscii(c);
    LightSet set(name);
    const LightSetSourceKey keys[] = {
        {"exterior", "ambient", set.exterior.ambient.data(), 3, true},
        {"exterior", "diffuse", set.exterior.diffuse.data(), 3, true},
        {"exterior", "specular", set.exterior.specular.data(), 3, true},
        {"exterior", "env", set.exterior.env.data(), 3, true},
        {"exterior", "global", set.exterior.global.data(), 3, true},
        {"exterior", "main", set.exterior.main.data(), 3, true},
        {"interior", "ambient", set.interior.ambient.data(), 3, true},
        {"interior", "diffuse", set.interior.diffuse.data(), 3, true},
        {"interior", "specular", set.interior.specular.data(), 3, true},
        {"interior", "env", set.interior.env.data(), 3, true},
        {"interior", "global", set.interior.global.data(), 3, true},
        {"interior", "main", set.interior.main.data(), 3, true},
        {"shadow", "power", &set.shadowPower, 1, false},
        {"shadow", "density", &set.shadowDensity, 1, false},
        {"shadow", "length", &set.shadowLength, 1, false},
        {"shadow", "color", set.shadowColor.data(), 3, true},
        {"shadow", "soft", &set.shadowSoft, 1, false},
    };
    for (const LightSetSourceKey& key : keys) {
        const size_t start = lightSetValueStart(text, key.section, key.key);
        if (start == std::string_view::npos)
            continue;
        // One reader serves all the numbers of a key, as each call goes on where the last one
        // ended.
        LightSetNumberReader numbers(text, start);
        for (int32_t i = 0; i < key.count; ++i) {
            const float value = numbers.next();
            // A colour part of 128 becomes 128 / 255, about 0.502, while a shadow density of 12
            // stays 12.
            key.value[i] = key.colour ? value / LIGHT_SOURCE_COLOUR_SCALE : value;
        }
    }
    return set;
}

} // namespace kv
