// The properties of a placed model: its texture set, the light set it takes
// at each time of day, and its animation rules (for each rule id, the
// animations to play with their flags and speed). Scene data carries one for
// every placed model, model headers one for the model.
//
// Stream form: uint32 magic 0x983FFA05; int32 texture set; four light-set
// names (morning, day, evening, nighttime), each a short name; uint32 rule
// count; per rule a short name (the id), uint32 animation count, and per
// animation a short name, uint32 flags and a float32 speed.
#pragma once

#include "core/resource/kinds/ShortName.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv {

class DataStream;
class XmlTag;

struct ModelRuleAnimation {
    ShortName name {};
    uint32_t flags = 0;
    float speed = 0.0f;

    bool operator==(const ModelRuleAnimation&) const = default;
};

struct ModelAnimationRule {
    ShortName id {};
    std::vector<ModelRuleAnimation> animations;

    bool operator==(const ModelAnimationRule&) const = default;
};

class ModelProperty {
public:
    static constexpr uint32_t MAGIC = 0x983FFA05;
    static constexpr int32_t LIGHT_RULE_COUNT = 4;

    // Empties the light-set names and the rule list; the texture set becomes 0.
    void clear();
    // Clears, then reads the stream form; bytes read or the first negative
    // result (another magic, a name or count the stream cannot hold: -1,
    // logged). Counts are checked against the bytes left before anything is
    // allocated for them.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    // "property" below parent: the texture set, the light sets by time of
    // day and the rules with their animations and named flags.
    void exportXml(XmlTag& parent) const;

    bool operator==(const ModelProperty&) const = default;

    int32_t textureSet = 0;
    std::array<ShortName, LIGHT_RULE_COUNT> lightRules {};
    std::vector<ModelAnimationRule> rules;
};

} // namespace kv
