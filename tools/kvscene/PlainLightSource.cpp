/*
 * Reads the light lines of a plain description into KvLight objects and can save them as bytes.
 * PlainLightParser does the work: a light line makes a new light and makes it current, and the
 * lines after it change that light until the next light line or close(). PlainLightLines wraps the
 * parser for callers that feed lines one by one, using takes() to pick out those that belong here,
 * while parsePlainLights() runs a whole text through it. Problems are collected by line number,
 * and reading goes on after them.
 */
#include "kvscene/PlainLightSource.h"

#include "kvscene/SourceLines.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/light/KvLight.h"

#include <numbers>
#include <set>

namespace kv {

class PlainLightParser {
public:
    explicit PlainLightParser(std::vector<std::string>& problems) : problems_(problems) {}

    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (words[0] == "light")
            return begin(words);
        if (!current_)
            return problem("[" + std::string(words[0]) + "] before the first light line");
        field(words);
    }

    // Ends the current light, so a field line after this is refused until the next light line. The
    // lights read so far stay in the list.
    void close() { current_ = nullptr; }

    std::vector<std::unique_ptr<KvLight>> lights;

private:
    void begin(const std::vector<std::string_view>& words)
    {
        // Cleared before the checks, so that the lines under a refused light line are reported and
        // do not change the light before it.
        current_ = nullptr;
        if (words.size() != 3 || (words[1] != "point" && words[1] != "direct"))
            return problem("light takes <point|direct> <id>");
        const std::string id(words[2]);
        if (id.size() > KvLight::NAME_LIMIT)
            return problem("light id [" + id + "] is longer than 127 characters");
        // The id is noted only after the form and length checks, so a line refused by those does
        // not reserve it.
        if (!ids_.insert(id).second)
            return problem("light [" + id + "] is described twice");
        std::unique_ptr<KvLight> made = KvLight::create(words[1] == "point" ? KvLight::KIND_POINT : KvLight::KIND_DIRECT);
        made->id = id;
        // Starts from the flags create() gave and lets the id adjust them. This happens before any
        // field line, so ranged and hidden add to the result.
        made->flags = KvLight::flagsForId(made->flags, id);
        // The raw pointer is taken before the move. The light itself stays where it is on the heap
        // when lights grows, so current_ remains valid.
        current_ = made.get();
        lights.push_back(std::move(made));
    }

    void field(const std::vector<std::string_view>& words)
    {
        const std::string key(words[0]);
        if (key == "diffuse" || key == "at" || key == "offset")
            return vectorField(key, words);
        if (key == "turn" || key == "tilt" || key == "radius" || key == "distance")
            return numberField(key, words);
        if (key == "ranged" || key == "hidden") {
            if (words.size() != 1)
                return problem(key + " takes nothing");
            // Or-ed in, so the flags from the kind and the id are kept; no line clears a flag.
            current_->flags |= key == "ranged" ? KvLight::FLAG_RANGED : KvLight::FLAG_HIDDEN;
            return;
        }
        if (key == "bone" || key == "material" || key == "mode")
            return wordField(key, words);
        if (key == "lightsets")
            return lightSets(words);
        if (key == "texture")
            return textures(words);
        problem("unknown line [" + key +
                "]: diffuse, at, turn, tilt, radius, distance, ranged, hidden, bone, offset, lightsets, "
                "material, mode or texture");
    }

    void vectorField(const std::string& key, const std::vector<std::string_view>& words)
    {
        Vector3 v;
        if (words.size() != 4 || !sourceVector(words, 1, v))
            return problem(key + " takes <x y z>");
        if (key == "diffuse") {
            current_->diffuse = {v.x, v.y, v.z};
        } else if (key == "offset") {
            current_->boneOffset.origin = v;
        } else {
            // Only the origin is replaced and the pose is set again as a whole, so turns and tilts
            // given before an at line are kept.
            PoseMatrix pose = current_->pose();
            pose.origin = v;
            current_->setPose(pose);
        }
    }

    void numberField(const std::string& key, const std::vector<std::string_view>& words)
    {
        float value = 0.0f;
        if (words.size() != 2 || !sourceNumber(words[1], value))
            return problem(key + " takes one number");
        if (key == "radius")
            return current_->setRadius(value);
        if (key == "distance") {
            // The kind is fixed by the light line, so it is known here whatever the order of the
            // field lines.
            if (current_->type() != KvLight::KIND_DIRECT)
                return problem("a point light has no distance");
            return current_->setDistance(value);
        }
        // The text gives degrees and fromAxisAngle() is passed radians: 90 becomes about 1.571.
        const float angle = value * std::numbers::pi_v<float> / 180.0f;
        const Vector3 axis = key == "turn" ? Vector3 {0.0f, 1.0f, 0.0f} : Vector3 {1.0f, 0.0f, 0.0f};
        PoseMatrix pose = current_->pose();
        // turn goes about the y axis and tilt about the x axis. Each line rotates the pose the
        // light already has, so repeated lines add up, and turn followed by tilt can end
        // differently from tilt followed by turn.
        pose.rotate(PoseMatrix::fromAxisAngle(angle, axis));
        current_->setPose(pose);
    }

    void wordField(const std::string& key, const std::vector<std::string_view>& words)
    {
        if (words.size() != 2 || words[1].size() > KvLight::NAME_LIMIT)
            return problem(key + " takes one word of at most 127 characters");
        const std::string_view value = words[1];
        if (key == "bone") {
            current_->bone = std::string(value);
        } else if (key == "material") {
            if (value == "exterior" || value == "interior" || value == "both")
                current_->material = value == "exterior"   ? KvLight::MATERIAL_EXTERIOR
                                     : value == "interior" ? KvLight::MATERIAL_INTERIOR
                                                           : KvLight::MATERIAL_BOTH;
            else
                problem("material takes exterior, interior or both");
        } else if (value == "none" || value == "hollywood") {
            current_->mode = value == "none" ? KvLight::MODE_NONE : KvLight::MODE_HOLLYWOOD;
        } else {
            problem("mode takes none or hollywood");
        }
    }

    void lightSets(const std::vector<std::string_view>& words)
    {
        // One word for the key and one for each time of day, so all names must be given; there is
        // no form for setting a single one.
        if (words.size() != 1 + KvLight::TIMES_OF_DAY)
            return problem("lightsets takes <morning day evening nighttime>");
        for (size_t time = 0; time < current_->lightSetNames.size(); ++time) {
            if (words[time + 1].size() > KvLight::NAME_LIMIT)
                return problem("a light set name is longer than 127 characters");
            current_->lightSetNames[time] = std::string(words[time + 1]);
        }
    }

    void textures(const std::vector<std::string_view>& words)
    {
        // A direct light has two texture places and a point light one, so the upper bound on words
        // depends on the kind.
        const size_t limit = current_->type() == KvLight::KIND_DIRECT ? 2 : 1;
        if (words.size() < 2 || words.size() > 1 + limit)
            return problem(limit == 2 ? "texture takes one or two names" : "texture takes one name (point light)");
        for (size_t index = 1; index < words.size(); ++index) {
            if (words[index].size() > TextureRef::NAME_LIMIT)
                return problem("a texture name is longer than 127 characters");
            // words[0] is the key, so the first name goes to texture 0 and a second to texture 1.
            current_->texture(static_cast<int32_t>(index - 1))->setup(words[index], TextureRef::KIND_2D, 0, 0, 0);
        }
    }

    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    std::vector<std::string>& problems_;
    std::set<std::string> ids_;
    // Not owned: points at a light in lights, or is null while no light line is in force.
    KvLight* current_ = nullptr;
    int32_t number_ = 0;
};

PlainLightLines::PlainLightLines(std::vector<std::string>& problems)
    : parser_(std::make_unique<PlainLightParser>(problems))
{
}

// Defined here, after PlainLightParser, because deleting through the unique_ptr needs the complete
// class.
PlainLightLines::~PlainLightLines() = default;

bool PlainLightLines::takes(std::string_view word)
{
    // Must list light and each key field() handles. A new key has to be added in both places, or
    // callers that ask takes() first will not pass its lines on.
    static constexpr std::string_view WORDS[] = {"light", "diffuse", "at", "turn", "tilt", "radius", "distance",
        "ranged", "hidden", "bone", "offset", "lightsets", "material", "mode", "texture"};
    for (const std::string_view known : WORDS)
        if (word == known)
            return true;
    return false;
}

void PlainLightLines::line(int32_t number, const std::vector<std::string_view>& words)
{
    parser_->line(number, words);
}

void PlainLightLines::close()
{
    parser_->close();
}

// Hands the lights over in the order of their light lines and leaves the parser's list without
// them, so call it after the last line.
std::vector<std::unique_ptr<KvLight>> PlainLightLines::take()
{
    return std::move(parser_->lights);
}

std::vector<std::unique_ptr<KvLight>> parsePlainLights(std::string_view text, std::vector<std::string>& problems)
{
    PlainLightLines parser(problems);
    forEachSourceLine(text, [&parser](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    return parser.take();
}

SceneSourceResult compilePlainLights(std::string_view text)
{
    SceneSourceResult result;
    const std::vector<std::unique_ptr<KvLight>> lights = parsePlainLights(text, result.problems);
    // Starts as true, so a text without lights counts as written.
    result.written = true;
    for (const std::unique_ptr<KvLight>& light : lights)
        result.written = result.written && KvLight::save(result.bytes, *light) >= 0;
    return result;
}

} // namespace kv
