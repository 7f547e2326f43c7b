// The lines of a model's properties that both the model writer and the scene
// writer read: "rule <id> <animation> <speed> [flags]" adds an animation to
// the rule of that id (made at its first line, in the order given), and
// "texture-set <n>" sets the texture set. Each answers an empty text when it
// took the line, or what is wrong with it.
#pragma once

#include "common/SourceWords.h"
#include "core/resource/kinds/ModelProperty.h"
#include "core/resource/kinds/ShortName.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::tools {

// False unless the whole word is a whole number.
inline bool parseWholeNumber(std::string_view word, int32_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

template <typename Word>
std::string takeModelRuleLine(const std::vector<Word>& words, ModelProperty& property)
{
    ModelRuleAnimation animation;
    int32_t flags = 0;
    if (words.size() < 4 || words.size() > 5 || !parseFloat(std::string(words[3]), animation.speed) ||
        (words.size() == 5 && (!parseWholeNumber(words[4], flags) || flags < 0)))
        return "rule takes <id> <animation> <speed> [flags]";
    for (size_t i : {size_t {1}, size_t {2}}) {
        if (std::string_view(words[i]).size() > static_cast<size_t>(MAX_SHORT_NAME))
            return "rule: name [" + std::string(words[i]) + "] is longer than 127 characters";
    }
    animation.name = makeShortName(words[2]);
    animation.flags = static_cast<uint32_t>(flags);
    const ShortName id = makeShortName(words[1]);
    auto rule = std::find_if(property.rules.begin(), property.rules.end(),
        [&id](const ModelAnimationRule& r) { return r.id == id; });
    if (rule == property.rules.end()) {
        property.rules.push_back(ModelAnimationRule {id, {}});
        rule = property.rules.end() - 1;
    }
    rule->animations.push_back(animation);
    return {};
}

template <typename Word>
std::string takeTextureSetLine(const std::vector<Word>& words, ModelProperty& property)
{
    return words.size() == 2 && parseWholeNumber(words[1], property.textureSet) ? ""
                                                                                 : "texture-set takes a number";
}

} // namespace kv::tools
