/*
 * Builds a rain map from the line form: the parser writes setup values straight into the
 * KvRainMapData and collects ground, box and hole lines as a list of shapes. Only after the last
 * line does fillGrid sample those shapes into the grid, so samples, origin and cells may stand
 * anywhere in the text, while the order of the shapes decides the heights. compilePlainRain turns
 * the map into header and data bytes only when no line was refused, and writePlainRainFiles puts
 * the two on disk side by side and reports to stderr.
 */
#include "kvscene/PlainRainSource.h"

#include "kvscene/SceneDataWriter.h"
#include "kvscene/SourceLines.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

namespace kv {
namespace {

constexpr int32_t RAIN_SOURCE_MAX_CELLS = 64;

// True only when the whole word is a number within low to high, both included: 12x stops before
// the end and fails, and so does a leading plus sign, which from_chars does not take.
bool rainSourceInt(std::string_view word, int32_t low, int32_t high, int32_t& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

enum RainShapeKind { RAIN_SHAPE_GROUND, RAIN_SHAPE_BOX, RAIN_SHAPE_HOLE };

struct RainShape {
    RainShapeKind kind = RAIN_SHAPE_GROUND;
    float x0 = 0.0f;
    float z0 = 0.0f;
    float x1 = 0.0f;
    float z1 = 0.0f;
    float top = 0.0f;

    // The area is half open: with boxes from x 0 to 3 and from x 3 to 6, a point at x 3 lies only
    // in the second, so neighbours neither overlap nor leave a gap. Corners given in the wrong
    // order cover no point.
    bool covers(float x, float z) const
    {
        return kind == RAIN_SHAPE_GROUND || (x >= x0 && x < x1 && z >= z0 && z < z1);
    }
};

class PlainRainParser {
public:
    PlainRainParser(KvRainMapData& rain, std::vector<std::string>& problems) : rain_(rain), problems_(problems) {}

    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        const std::string key(words[0]);
        const size_t values = words.size() - 1;
        RainSetup& s = rain_.setup;
        if (key == "samples") {
            if (values != 1 || !rainSourceInt(words[1], RainSetup::MIN_SAMPLES_PER_UNIT,
                                              RainSetup::MAX_SAMPLES_PER_UNIT, s.samplesPerUnit))
                problem("samples takes a whole number from 1 to 12");
        } else if (key == "origin") {
            if (values != 3 || !sourceVector(words, 1, rain_.grid.origin))
                problem("origin takes <x y z>");
        } else if (key == "cells") {
            if (values != 2 || !rainSourceInt(words[1], 0, RAIN_SOURCE_MAX_CELLS, width_) ||
                !rainSourceInt(words[2], 0, RAIN_SOURCE_MAX_CELLS, height_))
                problem("cells takes <width> <height>, whole numbers from 0 to 64");
        } else if (key == "ground" || key == "box" || key == "hole") {
            shape(key, words);
        } else if (key == "drop-texture" || key == "ripple-texture") {
            if (values != 1 || words[1].size() >= RainSetup::TEXTURE_CAPACITY)
                return problem(key + " takes one name of at most 127 characters");
            RainSetup::setTexture(key == "drop-texture" ? s.dropTexture : s.rippleTexture, words[1]);
        } else if (!setupValue(key, words)) {
            problem("unknown key [" + key + "]");
        }
    }

    // The grid of the description, sampled as the generator samples the
    // scene.
    void fillGrid()
    {
        (void)rain_.grid.fill(rain_.grid.origin, width_, height_, rain_.setup.samplesPerUnit,
                              [this](float x, float z) { return heightAt(x, z); });
    }

private:
    void shape(const std::string& key, const std::vector<std::string_view>& words)
    {
        RainShape made;
        const size_t values = words.size() - 1;
        bool read = false;
        if (key == "ground") {
            made.kind = RAIN_SHAPE_GROUND;
            read = values == 1 && sourceNumber(words[1], made.top);
        } else {
            made.kind = key == "box" ? RAIN_SHAPE_BOX : RAIN_SHAPE_HOLE;
            // The count is tested first, which keeps the word indexes in range: a box has 5
            // values, so words[5] exists, and a hole has 4, so its chain ends before words[5].
            read = values == (key == "box" ? 5u : 4u) && sourceNumber(words[1], made.x0) &&
                   sourceNumber(words[2], made.z0) && sourceNumber(words[3], made.x1) &&
                   sourceNumber(words[4], made.z1) && (key == "hole" || sourceNumber(words[5], made.top));
        }
        if (!read)
            return problem(key == "ground" ? "ground takes <h>"
                           : key == "box"  ? "box takes <x0> <z0> <x1> <z1> <top>"
                                           : "hole takes <x0> <z0> <x1> <z1>");
        shapes_.push_back(made);
    }

    bool setupValue(const std::string& key, const std::vector<std::string_view>& words)
    {
        RainSetup& s = rain_.setup;
        // Each key lists the fields its values fill, in the order of the words on the line; the
        // list's length is also the number of values asked for, so bounds needs 6.
        const std::map<std::string, std::vector<float*>> floats = {
            {"intensity", {&s.intensity}},
            {"drop-scale", {&s.dropScaleMin, &s.dropScaleMax}},
            {"drop-params", {&s.dropParam1, &s.dropParam2}},
            {"drop-colour", {&s.dropColour.x, &s.dropColour.y, &s.dropColour.z}},
            {"ripple-params", {&s.rippleParam1, &s.rippleParam2}},
            {"ripple-falloff", {&s.rippleFalloff}},
            {"ripple-colour", {&s.rippleColour.x, &s.rippleColour.y, &s.rippleColour.z}},
            {"reserved", {&s.reserved1, &s.reserved2, &s.reserved3}},
            {"bounds", {&s.boundsMin.x, &s.boundsMin.y, &s.boundsMin.z, &s.boundsMax.x, &s.boundsMax.y,
                        &s.boundsMax.z}},
        };
        const std::map<std::string, int32_t*> wholes = {
            {"drop-length", &s.dropLength},   {"drop-variants", &s.dropVariants}, {"texture-columns", &s.textureColumns},
            {"drop-speed", &s.dropSpeed},     {"ripple-speed", &s.rippleSpeed},
        };
        if (const auto found = floats.find(key); found != floats.end()) {
            const std::vector<float*>& fields = found->second;
            bool read = words.size() == fields.size() + 1;
            // Stops at the first word that is not a number; the fields before it keep the values
            // just read.
            for (size_t at = 0; read && at < fields.size(); ++at)
                read = sourceNumber(words[at + 1], *fields[at]);
            if (!read)
                problem(key + " takes " + std::to_string(fields.size()) + (fields.size() == 1 ? " number" : " numbers"));
            return true;
        }
        if (const auto found = wholes.find(key); found != wholes.end()) {
            // The engine refuses a header whose drops have no variant, no
            // texture column or no length.
            const bool counted = key == "drop-length" || key == "drop-variants" || key == "texture-columns";
            if (words.size() != 2 || !rainSourceInt(words[1], counted ? 1 : -1000000, 1000000, *found->second))
                problem(key + (counted ? " takes one whole number from 1" : " takes one whole number"));
            return true;
        }
        return false;
    }

    // Applies the shapes in line order to one point. With ground 0.5, then box -3 -3 3 3 6, then
    // hole 10 -10 15 10, the point (0, 0) goes from no hit to 0.5 to 6, and (12, 0) from no hit to
    // 0.5 and back to no hit.
    float heightAt(float x, float z) const
    {
        float h = RainMapGrid::NO_HIT_HEIGHT;
        for (const RainShape& s : shapes_) {
            if (!s.covers(x, z))
                continue;
            // A box only raises: top 2 over a height of 6 leaves 6. Ground sets the height even
            // where that lowers it, so a ground line after the boxes wipes them out.
            if (s.kind == RAIN_SHAPE_HOLE)
                h = RainMapGrid::NO_HIT_HEIGHT;
            else if (s.kind == RAIN_SHAPE_GROUND || h < s.top)
                h = s.top;
        }
        return h;
    }

    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    KvRainMapData& rain_;
    std::vector<std::string>& problems_;
    std::vector<RainShape> shapes_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t number_ = 0;
};

} // namespace

void parsePlainRain(std::string_view text, KvRainMapData& rain, std::vector<std::string>& problems)
{
    PlainRainParser parser(rain, problems);
    forEachSourceLine(text, [&](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    parser.fillGrid();
}

RainSourceResult compilePlainRain(std::string_view text, std::string_view name)
{
    RainSourceResult result;
    KvRainMapData rain(name);
    parsePlainRain(text, rain, result.problems);
    // Returning here leaves written false and both streams empty.
    if (!result.problems.empty())
        return result;
    result.written = rain.write(result.header, true) >= 0 && rain.write(result.data, false) >= 0;
    return result;
}

} // namespace kv

namespace kv {

int writePlainRainFiles(const std::string& sourcePath, std::string_view text, const std::string& rainPath)
{
    const std::filesystem::path path(rainPath);
    // The file's stem becomes the map's name: out/rock.rain gives rock, and the data file below
    // becomes out/rock.raindata.
    RainSourceResult result = compilePlainRain(text, path.stem().string());
    for (const std::string& problem : result.problems)
        std::fprintf(stderr, "kvscene: %s: %s\n", sourcePath.c_str(), problem.c_str());
    if (!result.written) {
        std::fprintf(stderr, "kvscene: can't make the rain of [%s]\n", sourcePath.c_str());
        return 1;
    }
    std::string error;
    // The header file goes first; when it fails the data file is not tried, and either failure
    // gives exit status 1.
    if (!writeSceneDataFile(result.header, rainPath, error) ||
        !writeSceneDataFile(result.data, std::filesystem::path(path).replace_extension(".raindata").string(), error)) {
        std::fprintf(stderr, "kvscene: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace kv
