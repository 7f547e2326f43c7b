// The mesh model's XML export, for people looking at model data (kvmodel
// dump prints it).
#include "core/resource/kinds/ShortName.h"
#include "core/xml/XmlTag.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelXml.h"

#include <array>
#include <string>

namespace kv {
namespace {

constexpr std::array<const char*, ModelProperty::LIGHT_RULE_COUNT> TIME_OF_DAY_TAGS = {"morning", "day", "evening",
                                                                                       "nighttime"};
// The named flag bits of a rule's animation; bits 8 to 11 have no name.
constexpr std::array<const char*, 8> RULE_ANIMATION_FLAG_NAMES = {"loop",    "rnd-position", "rnd-dir", "back-dir",
                                                                  "stopped", "updated",      "restore", "encode"};

} // namespace

void exportModelPropertyXml(const ModelProperty& property, XmlTag& parent)
{
    XmlTag& tag = parent.addChild("property");
    tag.setAttribute("texture-set", "%i", property.textureSet);
    XmlTag& lightRules = tag.addChild("light-rules");
    for (size_t i = 0; i < TIME_OF_DAY_TAGS.size(); ++i) {
        XmlTag& time = lightRules.addChild(TIME_OF_DAY_TAGS[i]);
        const std::string name(shortNameView(property.lightRules[i]));
        if (!name.empty())
            time.setValue("%s", name.c_str());
    }
    XmlTag& animationRules = tag.addChild("animation-rules");
    animationRules.setAttribute("rules-count", "%i", static_cast<int32_t>(property.rules.size()));
    for (const ModelAnimationRule& rule : property.rules) {
        XmlTag& ruleTag = animationRules.addChild("rule");
        ruleTag.setAttribute("id", "%s", std::string(shortNameView(rule.id)).c_str());
        ruleTag.setAttribute("animation-count", "%i", static_cast<int32_t>(rule.animations.size()));
        for (const ModelRuleAnimation& animation : rule.animations) {
            XmlTag& animationTag = ruleTag.addChild("animation");
            animationTag.setAttribute("id", "%s", std::string(shortNameView(animation.name)).c_str());
            animationTag.setAttribute("speed", "%f", static_cast<double>(animation.speed));
            for (size_t bit = 0; bit < RULE_ANIMATION_FLAG_NAMES.size(); ++bit) {
                if (animation.flags & (1u << bit))
                    animationTag.addValueChild("flag", "%s", RULE_ANIMATION_FLAG_NAMES[bit]);
            }
        }
    }
}

void KvModelDefault::exportXml(XmlTag& parent) const
{
    XmlTag& tag = parent.addChild("model");
    tag.setAttribute("type", "%s", "default");
    Vector3 size;
    boundingSize(size);
    XmlTag& box = tag.addChild("BBOXsize");
    box.setAttribute("length", "%5.4f", static_cast<double>(size.x));
    box.setAttribute("height", "%5.4f", static_cast<double>(size.y));
    box.setAttribute("width", "%5.4f", static_cast<double>(size.z));
    XmlTag& source = tag.addChild("source-position");
    source.setAttribute("x", "%f", static_cast<double>(pose.origin.x));
    source.setAttribute("y", "%f", static_cast<double>(pose.origin.y));
    source.setAttribute("z", "%f", static_cast<double>(pose.origin.z));
    if (!zones.empty()) {
        XmlTag& zoneList = tag.addChild("action_zone");
        zoneList.setAttribute("count", "%i", static_cast<int32_t>(zones.size()));
        for (size_t i = 0; i < zones.size(); ++i)
            zones[i].exportXml(zoneList, static_cast<int32_t>(i));
    }
    exportModelPropertyXml(property, tag);
    tag.addChild("elements");
    XmlTag& lightList = tag.addChild("lights");
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->exportXml(lightList, static_cast<int32_t>(i));
    XmlTag& particleList = tag.addChild("particles");
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i].exportXml(particleList, static_cast<int32_t>(i));
}

} // namespace kv
