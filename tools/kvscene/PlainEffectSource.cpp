/*
 * Reads the text form of a particle effect into a KvParticleData and can write that as .effect
 * bytes. Each source line goes to PlainEffectParser::line(), which keeps one current layer: lines
 * before it set the effect itself, lines after it set that layer's fields. Simple fields are found
 * through tables that pair a key with its place in the layer, and otherLine() reads the keys with
 * a form of their own. Material lines are gathered as text and built when the next layer line
 * comes or finish() is called, so finish() must follow the last line. Problems are collected with
 * their line numbers and do not stop the reading.
 */
#include "kvscene/PlainEffectSource.h"

#include "kvmaterial/MaterialSource.h"
#include "kvscene/SourceLines.h"

#include <charconv>
#include <initializer_list>
#include <limits>
#include <set>
#include <utility>

namespace kv {
namespace {

// The whole word has to be a number: "12x" stops early and fails, and so do an empty word and a
// leading plus sign. The bounds are inclusive. Use value only when this returns true.
bool effectSourceInt(std::string_view word, int32_t low, int32_t high, int32_t& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// Samples pairs (t, value) with t rising into a curve: straight lines
// between the pairs, level before the first and after the last.
void fillEffectCurve(ParticleCurve& curve, const std::vector<std::pair<float, float>>& keys)
{
    // keys must hold at least one pair, as front() and back() are read without a test; curveLine()
    // sees to that.
    for (int32_t i = 0; i < PARTICLE_CURVE_SAMPLES; ++i) {
        // Dividing by one less than the sample count puts the first sample at exactly 0 and the
        // last at exactly 1.
        const double t = static_cast<double>(i) / (PARTICLE_CURVE_SAMPLES - 1);
        // This start value remains when t lies past the last pair, which gives the level end of
        // the curve.
        double value = keys.back().second;
        if (t <= keys.front().first) {
            value = keys.front().second;
        } else {
            for (size_t k = 1; k < keys.size(); ++k) {
                // Skips to the first pair at or after t, so t lies between pair k - 1 and pair k.
                if (t > keys[k].first)
                    continue;
                const double from = keys[k - 1].first;
                const double span = keys[k].first - from;
                // f is how far t has come between the two pairs. For "alpha 0 0 0.2 0.6 1 0" at t
                // = 0.6 the pairs are (0.2, 0.6) and (1, 0): f = 0.4 / 0.8 = 0.5 and the value is
                // 0.6 - 0.5 * 0.6 = 0.3. The test on span keeps two pairs at one position from
                // dividing by zero.
                const double f = span > 0.0 ? (t - from) / span : 1.0;
                value = keys[k - 1].second + f * (keys[k].second - keys[k - 1].second);
                break;
            }
        }
        curve[static_cast<size_t>(i)] = value;
    }
}

// A member pointer names the curve without a layer; layerLine() applies it to the current layer's
// parameters.
struct EffectCurveKey {
    const char* key;
    ParticleCurve ParticleLayerParameters::*curve;
};

// Keys are compared whole, so "size" does not catch "size-factor-a" and the order of rows has no
// effect. A new curve needs only a row here.
constexpr EffectCurveKey EFFECT_CURVES[] = {
    {"velocity-x", &ParticleLayerParameters::velocityX},
    {"velocity-y", &ParticleLayerParameters::velocityY},
    {"velocity-z", &ParticleLayerParameters::velocityZ},
    {"speed-a", &ParticleLayerParameters::speedA},
    {"speed-b", &ParticleLayerParameters::speedB},
    {"life-a", &ParticleLayerParameters::lifeA},
    {"life-b", &ParticleLayerParameters::lifeB},
    {"emission-a", &ParticleLayerParameters::emissionA},
    {"emission-b", &ParticleLayerParameters::emissionB},
    {"size-factor-a", &ParticleLayerParameters::sizeFactorA},
    {"size-factor-b", &ParticleLayerParameters::sizeFactorB},
    {"rotation-factor-a", &ParticleLayerParameters::rotationFactorA},
    {"rotation-factor-b", &ParticleLayerParameters::rotationFactorB},
    {"size", &ParticleLayerParameters::size},
    {"rotation", &ParticleLayerParameters::rotation},
    {"red", &ParticleLayerParameters::red},
    {"green", &ParticleLayerParameters::green},
    {"blue", &ParticleLayerParameters::blue},
    {"alpha", &ParticleLayerParameters::alpha},
    {"stretch", &ParticleLayerParameters::stretch},
};

// A function and not a member pointer, because the switches lie in different parts of the layer,
// parameters and limits.
struct EffectSwitchKey {
    const char* key;
    uint8_t* (*field)(ParticleLayerData&);
};

// The lambdas capture nothing, which lets them turn into plain function pointers. A switch line
// can only set its field to 1; there is no form that clears it.
const EffectSwitchKey EFFECT_SWITCHES[] = {
    {"loop", [](ParticleLayerData& l) { return &l.parameters.loop; }},
    {"random-start-frame", [](ParticleLayerData& l) { return &l.parameters.randomStartFrame; }},
    {"random-frame-direction", [](ParticleLayerData& l) { return &l.parameters.randomFrameDirection; }},
    {"random-rotation-direction", [](ParticleLayerData& l) { return &l.parameters.randomRotationDirection; }},
    {"random-flip-h", [](ParticleLayerData& l) { return &l.parameters.randomFlipH; }},
    {"random-flip-v", [](ParticleLayerData& l) { return &l.parameters.randomFlipV; }},
    {"velocity-stretch", [](ParticleLayerData& l) { return &l.parameters.velocityStretch; }},
    {"world-points", [](ParticleLayerData& l) { return &l.limits.worldPoints; }},
};

struct EffectNumberKey {
    const char* key;
    float* (*field)(ParticleLayerData&);
};

// These fields have no range of their own: what sourceNumber() accepts is stored, negative values
// included if it reads them.
const EffectNumberKey EFFECT_NUMBERS[] = {
    {"gravity", [](ParticleLayerData& l) { return &l.parameters.gravity; }},
    {"time-scale", [](ParticleLayerData& l) { return &l.limits.timeScale; }},
    {"size-multiplier", [](ParticleLayerData& l) { return &l.limits.sizeMultiplier; }},
    {"camera-offset", [](ParticleLayerData& l) { return &l.frames.cameraOffset; }},
};

// low and high are inclusive, and layerLine() also prints them in its problem text, so message and
// check cannot drift apart.
struct EffectIntegerKey {
    const char* key;
    int32_t low;
    int32_t high;
    int32_t* (*field)(ParticleLayerData&);
};

// draw-order spans the whole int32_t range and so may be negative; the two limits start at 0, and
// orientation ends at 5.
const EffectIntegerKey EFFECT_INTEGERS[] = {
    {"draw-order", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
        [](ParticleLayerData& l) { return &l.limits.drawOrder; }},
    {"min-details", 0, std::numeric_limits<int32_t>::max(), [](ParticleLayerData& l) { return &l.limits.minDetails; }},
    {"max-points", 0, std::numeric_limits<int32_t>::max(), [](ParticleLayerData& l) { return &l.limits.maxPoints; }},
    {"orientation", 0, 5, [](ParticleLayerData& l) { return &l.frames.orientationMode; }},
};

// A word of a list of names, its position as the value; -1 when none.
int32_t effectWordIndex(std::string_view word, std::initializer_list<const char*> names)
{
    int32_t index = 0;
    for (const char* name : names) {
        if (word == name)
            return index;
        ++index;
    }
    return -1;
}

// layer_ decides how a line is read: null means the line belongs to the effect, otherwise to that
// layer.
class PlainEffectParser {
public:
    // The effect is made at once, so even an empty text yields one and not null.
    explicit PlainEffectParser(std::vector<std::string>& problems)
        : effect(std::make_unique<KvParticleData>()), problems_(problems)
    {
    }

    // Needs at least one word. After a refused layer line layer_ is null again, so the lines under
    // it go to effectLine() and cannot change the layer before.
    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (words[0] == "layer")
            return beginLayer(words);
        if (!layer_)
            return effectLine(words);
        layerLine(words);
    }

    // Builds the last layer's material.
    void finish() { finishMaterial(); }

    std::unique_ptr<KvParticleData> effect;

private:
    void effectLine(const std::vector<std::string_view>& words)
    {
        const std::string key(words[0]);
        if (key != "effect" && key != "type" && key != "sound")
            return problem("[" + key + "] before the first layer line: effect, type or sound");
        // The key is noted before its value is checked, so a line that fails below still counts as
        // the one allowed.
        if (!seen_.insert(key).second)
            return problem(key + " is given twice");
        if (words.size() != 2)
            return problem(key + " takes one word");
        if (key == "type") {
            // A word stores its position, billboard 0 and system 1; otherwise a number is tried,
            // so "type 7" stores 7. Negative numbers are refused, which keeps the cast to uint32_t
            // from wrapping.
            int32_t type = effectWordIndex(words[1], {"billboard", "system"});
            if (type < 0 && !effectSourceInt(words[1], 0, std::numeric_limits<int32_t>::max(), type))
                return problem("type takes billboard, system or a whole number of 0 or more");
            effect->type = static_cast<uint32_t>(type);
            return;
        }
        if (words[1].size() > KvParticleData::MAX_TEXT_LENGTH)
            return problem(key + " holds at most 127 characters");
        (key == "effect" ? effect->name : effect->sound) = std::string(words[1]);
    }

    void beginLayer(const std::vector<std::string_view>& words)
    {
        // Must come first: it builds the previous layer's material from materialText_ and layer_,
        // and both are replaced below.
        finishMaterial();
        // Cleared before the checks, so a refused layer line leaves no current layer.
        layer_ = nullptr;
        if (words.size() != 2)
            return problem("layer takes <name>");
        // One place of the capacity is kept for the terminating null character.
        if (words[1].size() > ParticleLayerParameters::NAME_CAPACITY - 1)
            return problem("layer names hold at most 127 characters");
        layer_ = &effect->addLayer();
        // setParticleLayerName() is given a C string, and a string_view into the source line has
        // no null character at its end, hence the copy.
        const std::string name(words[1]);
        setParticleLayerName(layer_->parameters.name, name.c_str());
        // These defaults are set before any line of the layer is read, so a later line simply
        // overwrites them.
        layer_->limits.timeScale = 1.0f;
        layer_->limits.sizeMultiplier = 1.0f;
        layer_->colour = {1.0f, 1.0f, 1.0f, 1.0f};
        layer_->frames.rowHeight = 1.0f;
        layer_->frames.columnWidth = 1.0f;
        // The four factor curves start at 1 over all samples; the other curves stay as addLayer()
        // left them.
        for (ParticleCurve* curve : {&layer_->parameters.sizeFactorA, &layer_->parameters.sizeFactorB,
                 &layer_->parameters.rotationFactorA, &layer_->parameters.rotationFactorB})
            curve->fill(1.0);
        materialText_.clear();
    }

    // Looks through the four tables first, then tries material, and leaves the rest to
    // otherLine(), which also reports unknown keys. line() calls this only while layer_ is set.
    void layerLine(const std::vector<std::string_view>& words)
    {
        const std::string key(words[0]);
        ParticleLayerData& layer = *layer_;
        for (const EffectCurveKey& each : EFFECT_CURVES)
            if (key == each.key)
                return curveLine(words, layer.parameters.*each.curve);
        for (const EffectSwitchKey& each : EFFECT_SWITCHES) {
            if (key != each.key)
                continue;
            if (words.size() != 1)
                return problem(key + " takes nothing");
            *each.field(layer) = 1;
            return;
        }
        for (const EffectNumberKey& each : EFFECT_NUMBERS) {
            if (key != each.key)
                continue;
            // The number is read straight into the layer's field. The word count is tested first,
            // because words[1] may not exist.
            if (words.size() != 2 || !sourceNumber(words[1], *each.field(layer)))
                return problem(key + " takes one number");
            return;
        }
        for (const EffectIntegerKey& each : EFFECT_INTEGERS) {
            if (key != each.key)
                continue;
            if (words.size() != 2 || !effectSourceInt(words[1], each.low, each.high, *each.field(layer)))
                return problem(key + " takes one whole number from " + std::to_string(each.low) + " to " +
                               std::to_string(each.high));
            return;
        }
        if (key == "material")
            return materialLine(words);
        otherLine(key, words, layer);
    }

    void otherLine(const std::string& key, const std::vector<std::string_view>& words, ParticleLayerData& layer)
    {
        ParticleLayerParameters& p = layer.parameters;
        if (key == "shape") {
            // The position in this list is stored as the shape and compared with the
            // PARTICLE_SHAPE constants, so the order of the words has to match them. A missing
            // word gives -1 and ends in the problem below.
            const int32_t shape = words.size() > 1 ? effectWordIndex(words[1], {"box", "sphere", "point"}) : -1;
            // Eight words are the key, the shape word and two corners of three numbers. p.shape is
            // set only after all of them are read.
            if (shape == PARTICLE_SHAPE_BOX && words.size() == 8 && sourceVector(words, 2, p.boxMin) &&
                sourceVector(words, 5, p.boxMax))
                p.shape = shape;
            else if (shape == PARTICLE_SHAPE_SPHERE && words.size() == 4 && sourceNumber(words[2], p.innerRadius) &&
                     sourceNumber(words[3], p.outerRadius))
                p.shape = shape;
            else if (shape == PARTICLE_SHAPE_POINT && words.size() == 2)
                p.shape = shape;
            else
                problem("shape takes box <min x y z> <max x y z>, sphere <inner> <outer> or point");
        } else if (key == "offset" || key == "jitter") {
            // The conditional picks the vector itself and not a copy, so sourceVector() fills the
            // layer's field.
            if (words.size() != 4 || !sourceVector(words, 1, key == "offset" ? p.emitterOffset : p.jitter))
                problem(key + " takes <x y z>");
        } else if (key == "period") {
            // Without the third word the variance keeps the value it had. The mode of a drag line
            // below works the same way.
            if ((words.size() != 2 && words.size() != 3) || !sourceNumber(words[1], p.periodBase) ||
                (words.size() == 3 && !sourceNumber(words[2], p.periodVariance)))
                problem("period takes <seconds> [<variance>]");
        } else if (key == "drag") {
            if ((words.size() != 2 && words.size() != 3) || !sourceNumber(words[1], p.drag) ||
                (words.size() == 3 && !effectSourceInt(words[2], 0, 8, p.dragMode)))
                problem("drag takes <k> [<mode 0..8>]");
        } else if (key == "frame-rate" || key == "rotation-offset") {
            // Both keys share one form, so the target pair is chosen once and filled by the same
            // check. Nothing here compares min with max.
            float& low = key == "frame-rate" ? p.frameRateMin : p.rotationOffsetMin;
            float& high = key == "frame-rate" ? p.frameRateMax : p.rotationOffsetMax;
            if (words.size() != 3 || !sourceNumber(words[1], low) || !sourceNumber(words[2], high))
                problem(key + " takes <min> <max>");
        } else if (key == "frame-mode") {
            // A wrong word count is turned into -1 as well, so one test covers it and an unknown
            // word. The stored mode is the word's position: over-life 0, rate 1, first 2.
            const int32_t mode = words.size() == 2 ? effectWordIndex(words[1], {"over-life", "rate", "first"}) : -1;
            if (mode < 0)
                return problem("frame-mode takes over-life, rate or first");
            p.frameMode = mode;
        } else if (key == "colour") {
            if (words.size() != 5 || !sourceNumber(words[1], layer.colour[0]) ||
                !sourceNumber(words[2], layer.colour[1]) || !sourceNumber(words[3], layer.colour[2]) ||
                !sourceNumber(words[4], layer.colour[3]))
                problem("colour takes <r g b a>");
        } else if (key == "modes") {
            // The full int32_t range is allowed, so each mode word is kept as given and only has
            // to fit.
            constexpr int32_t low = std::numeric_limits<int32_t>::min();
            constexpr int32_t high = std::numeric_limits<int32_t>::max();
            if (words.size() != 4 || !effectSourceInt(words[1], low, high, layer.modeWord0) ||
                !effectSourceInt(words[2], low, high, layer.modeWord1) ||
                !effectSourceInt(words[3], low, high, layer.modeWord2))
                problem("modes takes <word0> <word1> <word2>, whole numbers");
        } else if (key == "replace") {
            // Stored by position, none 0, oldest 1 and random 2, so reordering the words would
            // change what is written.
            const int32_t method = words.size() == 2 ? effectWordIndex(words[1], {"none", "oldest", "random"}) : -1;
            if (method < 0)
                return problem("replace takes none, oldest or random");
            layer.limits.replaceMethod = method;
        } else if (key == "kill-box") {
            if (words.size() != 7 || !sourceVector(words, 1, layer.limits.killBoxMin) ||
                !sourceVector(words, 4, layer.limits.killBoxMax))
                return problem("kill-box takes <min x y z> <max x y z>");
            // The box has no separate switch: the line itself turns it on, once both corners are
            // read.
            layer.limits.killBoxMode = 1;
        } else if (key == "frames" || key == "columns") {
            // frames fills the row fields and columns the column fields of the same structure. The
            // count starts at 1, so 0 is refused.
            int32_t& count = key == "frames" ? layer.frames.frameCount : layer.frames.columns;
            float& extent = key == "frames" ? layer.frames.rowHeight : layer.frames.columnWidth;
            if (words.size() != 3 || !effectSourceInt(words[1], 1, std::numeric_limits<int32_t>::max(), count) ||
                !sourceNumber(words[2], extent))
                problem(key + " takes <count of 1 or more> <" + (key == "frames" ? "row height>" : "column width>"));
        } else {
            problem("unknown line [" + key + "]");
        }
    }

    // Gathers and checks all pairs first and samples them last, so a line with a problem leaves
    // the curve as it was.
    void curveLine(const std::vector<std::string_view>& words, ParticleCurve& curve)
    {
        const std::string key(words[0]);
        std::vector<std::pair<float, float>> keys;
        if (words.size() == 2) {
            float value = 0.0f;
            if (!sourceNumber(words[1], value))
                return problem(key + " takes one number or pairs <t> <value>");
            // One pair is enough for a level curve: the first sample takes the front value, later
            // ones the back value, and here both are the same.
            keys.emplace_back(0.0f, value);
        } else if (words.size() >= 3 && words.size() % 2 == 1) {
            // The count is odd because the key comes before the pairs: "size 0 0.1 1 0.5" has five
            // words and gives (0, 0.1) and (1, 0.5). Three words give a single pair.
            for (size_t i = 1; i < words.size(); i += 2) {
                float t = 0.0f;
                float value = 0.0f;
                if (!sourceNumber(words[i], t) || !sourceNumber(words[i + 1], value))
                    return problem(key + " takes one number or pairs <t> <value>");
                // Each position must be above the one before, as fillEffectCurve() searches the
                // pairs in order and divides by their distance.
                if (t < 0.0f || t > 1.0f || (!keys.empty() && t <= keys.back().first))
                    return problem(key + ": the positions t rise from 0 to 1");
                keys.emplace_back(t, value);
            }
        } else {
            return problem(key + " takes one number or pairs <t> <value>");
        }
        fillEffectCurve(curve, keys);
    }

    void materialLine(const std::vector<std::string_view>& words)
    {
        if (words.size() < 2)
            return problem("material takes a line of the material text form");
        std::string text;
        // Puts the line together again from its words without the leading key: "material diffuse
        // smoke_puff" becomes "diffuse smoke_puff" and a newline, the form parseMaterialSource()
        // reads.
        for (size_t i = 1; i < words.size(); ++i)
            text += std::string(words[i]) + (i + 1 < words.size() ? " " : "\n");
        // Each line alone first, so that a problem names its own line.
        const MaterialSourceResult alone = parseMaterialSource(text);
        // The material parser saw a text of one line, so its own prefix up to the first colon and
        // space is cut off and problem() puts the effect's line number there instead. This relies
        // on errors having that prefix.
        if (!alone.info)
            return problem("material: " + alone.error.substr(alone.error.find(": ") + 2));
        // Only lines that parse alone are added, so a refused one does not spoil the rest of the
        // layer's material.
        materialText_ += text;
    }

    void finishMaterial()
    {
        // Nothing to build before the first layer or after a refused layer line.
        if (!layer_)
            return;
        // The lines are parsed again together, because one material is made from all of them; the
        // results of the single lines were used only for checking.
        const MaterialSourceResult parsed = parseMaterialSource(materialText_);
        if (!parsed.info)
            return;
        layer_->material.block = parsed.info->block;
        // Sources are matched by index, so source i of the text form lands in place i of the
        // layer.
        for (size_t i = 0; i < layer_->material.sources.size(); ++i)
            layer_->material.sources[i].copy(parsed.info->sources[i]);
    }

    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    std::vector<std::string>& problems_;
    // The effect, type and sound keys already met; layer keys are not kept here, so a repeated
    // layer line sets its field again.
    std::set<std::string> seen_;
    // Points into effect, which owns the layer, and is replaced at each layer line.
    ParticleLayerData* layer_ = nullptr;
    // The current layer's accepted material lines, each ending in a newline; emptied when a new
    // layer begins.
    std::string materialText_;
    int32_t number_ = 0;
};

} // namespace

std::unique_ptr<KvParticleData> parsePlainEffect(std::string_view text, std::vector<std::string>& problems)
{
    PlainEffectParser parser(problems);
    forEachSourceLine(text, [&parser](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    // The last layer has no layer line after it to build its material, so without this call its
    // material lines would have no effect.
    parser.finish();
    return std::move(parser.effect);
}

SceneSourceResult compilePlainEffect(std::string_view text)
{
    SceneSourceResult result;
    // Problems do not stop the writing: bytes are made from whatever could be read, so a caller
    // has to look at problems as well as written.
    const std::unique_ptr<KvParticleData> effect = parsePlainEffect(text, result.problems);
    // A negative result from write() means failure.
    result.written = effect->write(result.bytes) >= 0;
    return result;
}

} // namespace kv
