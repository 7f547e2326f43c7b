/*
 * Turns the text form of a material into a MaterialInfo and stores a MaterialInfo as a file.
 * parseMaterialSource splits the text into lines and hands each key with its remaining words to
 * parseLine, which writes the values straight into the material being built. Problems travel back
 * as strings, where "" means success, and the first one discards the whole material, so values
 * written before a failure never reach a caller. writeMaterialFile is independent of the parsing
 * and takes any MaterialInfo.
 */
#include "kvmaterial/MaterialSource.h"

#include "common/SourceWords.h"
#include "core/stream/MemoryStream.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace kv {

namespace {

using tools::lineError;
using tools::parseFloat;

constexpr int32_t ADDRESS_WRAP = 1;

struct NumberField {
    const char* name;
    float* value;
};

struct IntegerField {
    const char* name;
    int32_t* value;
};

// The whole word must be a decimal integer that fits 32 bits: "-3" is taken, "+3" and "3000000000"
// are not. "12x" returns false although value already holds 12, so callers must not use value
// after a failure.
bool parseInteger(const std::string& word, int32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

// The words after the key: exactly `count` numbers; "" or the problem.
std::string readNumbers(std::istringstream& words, float* values, size_t count)
{
    std::string word;
    for (size_t i = 0; i < count; ++i) {
        if (!(words >> word))
            return "expected " + std::to_string(count) + " numbers";
        if (!parseFloat(word, values[i]))
            return "not a number [" + word + "]";
    }
    // Reading one word more makes surplus input an error: `gloss 1 2` gives "unexpected [2]", and
    // so does a comment behind a value, as `gloss 1 # shiny` gives "unexpected [#]".
    if (words >> word)
        return "unexpected [" + word + "]";
    return "";
}

std::string readInteger(std::istringstream& words, int32_t& value)
{
    std::string word;
    if (!(words >> word) || !parseInteger(word, value))
        return "expected an integer";
    if (words >> word)
        return "unexpected [" + word + "]";
    return "";
}

// One line of the form; "" or the problem.
std::string parseLine(const std::string& key, std::istringstream& words, MaterialInfo& info)
{
    MaterialBlock& block = info.block;
    // The tables hold addresses inside this material's block, so they are built anew on each call
    // and cannot be static. A plain number or integer field needs only a row here; a field with a
    // range or another type needs its own branch below.
    const std::vector<NumberField> numbers {{"gloss", &block.gloss}, {"opacity", &block.opacity},
        {"scaleA", &block.scaleA}, {"scaleB", &block.scaleB}, {"angle1", &block.angle1}, {"angle2", &block.angle2},
        {"strength1", &block.strength1}, {"strength2", &block.strength2}, {"tt3Scalar", &block.tt3Scalar}};
    const std::vector<IntegerField> integers {{"type", &block.type}, {"lightGroup", &block.lightGroup},
        {"renderLayer", &block.renderLayer}, {"drawKind", &block.drawKind}, {"alphaTestKind", &block.alphaTestKind},
        {"blendKind", &block.blendKind}};
    for (const NumberField& field : numbers)
        if (key == field.name)
            return readNumbers(words, field.value, 1);
    for (const IntegerField& field : integers)
        if (key == field.name)
            return readInteger(words, *field.value);
    if (key == "environmentColour")
        return readNumbers(words, block.environmentColour.data(), 3);
    if (key == "specularColour")
        return readNumbers(words, block.specularColour.data(), 3);
    if (key == "flags" || key == "alphaTest" || key == "alphaBlend") {
        int32_t value = 0;
        const std::string problem = readInteger(words, value);
        if (!problem.empty())
            return problem;
        // Checked before the casts because they would wrap silently: alphaTest 256 would be stored
        // as 0 in its byte. Flags are read as a signed decimal, so they range from 0 to
        // 2147483647.
        if (value < 0 || (key != "flags" && value > 255))
            return "out of range";
        if (key == "flags")
            block.flags = static_cast<uint32_t>(value);
        else
            (key == "alphaTest" ? block.alphaTest : block.alphaBlend) = static_cast<uint8_t>(value);
        return "";
    }
    // The position of a key is its index in info.sources, so the order matters: "terrain" fills
    // sources[3]. Keys are compared as whole words, which keeps "environment" apart from
    // "environmentColour".
    const char* const sourceKeys[MATERIAL_SOURCE_COUNT] = {"diffuse", "lightmap", "environment", "terrain"};
    for (int32_t source = 0; source < MATERIAL_SOURCE_COUNT; ++source) {
        if (key != sourceKeys[source])
            continue;
        std::string name;
        if (!(words >> name))
            return "expected a texture name";
        if (name.size() > TextureRef::NAME_LIMIT)
            return "texture name longer than " + std::to_string(TextureRef::NAME_LIMIT) + " characters";
        int32_t kind = TextureRef::KIND_2D;
        std::string word;
        // The kind may be left out and then stays 2D. In that case the failed read leaves the
        // stream failed, so the test for surplus words below fails too and reports nothing.
        // `lightmap rock_light 2` is refused here.
        if (words >> word && (!parseInteger(word, kind) || kind < TextureRef::KIND_2D || kind > TextureRef::KIND_CUBE))
            return "texture kind must be 0 or 1";
        if (words >> word)
            return "unexpected [" + word + "]";
        info.sources[static_cast<size_t>(source)].setup(name, kind, ADDRESS_WRAP, ADDRESS_WRAP, 0);
        return "";
    }
    return "unknown field [" + key + "]";
}

} // namespace

// Gives either a material or an error, not both. A field that is not named keeps its default, so
// an empty text is a valid material; when a key appears twice, the later line wins.
MaterialSourceResult parseMaterialSource(const std::string& text)
{
    auto info = std::make_unique<MaterialInfo>();
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(lines, line)) {
        // Blank lines and comments are counted too, so the number in an error is the one an editor
        // shows.
        ++number;
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        std::string key;
        // Only a key that starts with '#' makes a comment, so the '#' inside `diffuse rock#h8x15`
        // stays part of the name.
        if (!(words >> key) || key[0] == '#')
            continue;
        const std::string problem = parseLine(key, words, *info);
        if (!problem.empty())
            return {nullptr, lineError(number, problem)};
    }
    return {std::move(info), ""};
}

bool writeMaterialFile(const MaterialInfo& info, const std::string& path, std::string& error)
{
    MemoryStream stream;
    // The material is serialised in memory first, so a failure here leaves an existing file at the
    // path as it was.
    if (info.write(stream) < 0) {
        error = "can't write the material";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    if (!out) {
        error = "can't write [" + path + "]";
        return false;
    }
    return true;
}

} // namespace kv
