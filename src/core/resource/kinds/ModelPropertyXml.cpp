// The property record's XML export, for people looking at model data.
#include "core/resource/kinds/ModelProperty.h"
#include "core/xml/XmlTag.h"

#include <array>
#include <string>

namespace kv {
namespace {

// The index into this table is the index into lightRules, so the order of the names decides which
// rule lands under which tag. A rule count raised without a new name here would leave a null
// pointer at the end, which the export would pass on as a tag name.
constexpr std::array<const char*, ModelProperty::LIGHT_RULE_COUNT> PROPERTY_TIME_OF_DAY_TAGS = {
    "morning", "day", "evening", "nighttime"};
// The named flag bits of a rule's animation; bits 8 to 11 have no name.
constexpr std::array<const char*, 8> RULE_ANIMATION_FLAG_NAMES = {"loop",    "rnd-position", "rnd-dir", "back-dir",
                                                                  "stopped", "updated",      "restore", "encode"};

} // namespace

void ModelProperty::exportXml(XmlTag& parent) const
{
    XmlTag& tag = parent.addChild("property");
    tag.setAttribute("texture-set", "%i", textureSet);
    XmlTag& lightTags = tag.addChild("light-rules");
    for (size_t i = 0; i < PROPERTY_TIME_OF_DAY_TAGS.size(); ++i) {
        XmlTag& time = lightTags.addChild(PROPERTY_TIME_OF_DAY_TAGS[i]);
        // The view has no terminator of its own, so it is copied into a string before "%s" reads
        // it. A rule with an empty name still gets its time tag, just without a value.
        const std::string name(shortNameView(lightRules[i]));
        if (!name.empty())
            time.setValue("%s", name.c_str());
    }
    XmlTag& animationRules = tag.addChild("animation-rules");
    // "%i" takes an int, so the size_t count is narrowed first.
    animationRules.setAttribute("rules-count", "%i", static_cast<int32_t>(rules.size()));
    for (const ModelAnimationRule& rule : rules) {
        XmlTag& ruleTag = animationRules.addChild("rule");
        ruleTag.setAttribute("id", "%s", std::string(shortNameView(rule.id)).c_str());
        ruleTag.setAttribute("animation-count", "%i", static_cast<int32_t>(rule.animations.size()));
        for (const ModelRuleAnimation& animation : rule.animations) {
            XmlTag& animationTag = ruleTag.addChild("animation");
            animationTag.setAttribute("id", "%s", std::string(shortNameView(animation.name)).c_str());
            animationTag.setAttribute("speed", "%f", static_cast<double>(animation.speed));
            // Bit n is reported under name n: flags of 0x05 give the two values "loop" and
            // "rnd-dir". The loop ends with the table, so 0x105 gives the same two.
            for (size_t bit = 0; bit < RULE_ANIMATION_FLAG_NAMES.size(); ++bit) {
                if (animation.flags & (1u << bit))
                    animationTag.addValueChild("flag", "%s", RULE_ANIMATION_FLAG_NAMES[bit]);
            }
        }
    }
}

} // namespace kv
