/*
 * Parses the line-based text of an animation rules map into the image that writeAnimRulesFile
 * stores. Each line is split into a command and its words; a rule line opens a rule, and the kind,
 * sequence and item lines after it fill that rule until the next one. The mask and item helpers
 * report a problem as text, empty meaning success, and the parser stops at the first one, adding
 * the line number. Callers have to look at the error before using the rules, since a failed parse
 * returns what was read so far.
 */
#include "kvanim/AnimRulesSource.h"

#include "common/SourceWords.h"
#include "model/anim/AnimationSequence.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace kv {
namespace {

using tools::lineError;

// The whole word has to be a number: "0.5" is read, "0.5s" is refused because end stops before the
// s.
bool parseDouble(const std::string& word, double& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

int32_t kindOf(const std::string& word)
{
    for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind)
        if (word == animControlKindName(kind))
            return kind;
    return -1;
}

// The mask of the named values; empty text on success, else what is wrong.
std::string maskOf(int32_t kind, const std::vector<std::string>& values, uint32_t& mask)
{
    // The mask starts over, so a second line of the same kind in a rule replaces the first instead
    // of adding to it.
    mask = 0;
    if (values.empty())
        return std::string(animControlKindName(kind)) + " takes value names or *";
    for (const std::string& value : values) {
        if (value == "*") {
            mask |= allAnimControlValues(kind);
            continue;
        }
        const int32_t index = animControlValueIndex(kind, value);
        if (index < 0)
            return "unknown " + std::string(animControlKindName(kind)) + " value [" + value + "]";
        // Each value is the bit of its index: values at index 0 and 2 give 1 | 4 = 5.
        mask |= 1u << index;
    }
    return {};
}

std::string parseItem(const std::vector<std::string>& args, AnimationSequenceItem& item)
{
    if (args.empty() || args[0].size() > 127)
        return "item takes an animation name of 1 to 127 characters";
    // Defaults go in first, so the words after the name override only what they mention.
    item = makeRuleItem(args[0], 0.0, AnimationSequenceItem::DEFAULT_BLEND_PERIOD, 1.0);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "loop") {
            item.flags |= AnimationSequenceItem::ITEM_LOOP;
        } else if (word == "random") {
            item.flags |= AnimationSequenceItem::ITEM_RANDOM_START;
        } else if (word == "reverse") {
            item.flags |= AnimationSequenceItem::ITEM_REVERSE;
        } else if (word == "teleport") {
            item.flags |= AnimationSequenceItem::ITEM_TELEPORT;
        } else if (word == "seconds") {
            // makeRuleItem set the flag for passes; clearing it makes the play time count as
            // seconds, wherever the word stands among the item's words.
            item.flags &= ~AnimationSequenceItem::ITEM_PLAY_PASSES;
        } else {
            // Chooses the field that the next word fills; null marks a word that is not known.
            double* field = word == "length"  ? &item.length
                            : word == "blend" ? &item.blendPeriod
                            : word == "start" ? &item.start
                            : word == "play"  ? &item.playTime
                            : word == "speed" ? &item.speed
                            : word == "weight" ? &item.weight
                                               : nullptr;
            if (!field)
                return "unknown item word [" + word + "]";
            if (i + 1 >= args.size() || !parseDouble(args[i + 1], *field))
                return word + " takes a number";
            // Steps over the number just read, so it is not taken for an item word.
            ++i;
        }
    }
    if (item.speed <= 0.0)
        return "an item's speed is above 0";
    // Tested after the loop, when the weight is final.
    if (item.weight < 1.0)
        item.flags |= AnimationSequenceItem::ITEM_PARTIAL_WEIGHT;
    return {};
}

} // namespace

AnimRulesSourceResult parseAnimRulesSource(const std::string& text)
{
    AnimRulesSourceResult result;
    std::istringstream lines(text);
    std::string line;
    int32_t number = 0;
    AnimRuleImage* rule = nullptr;
    const auto fail = [&result, &number](const std::string& what) {
        result.error = lineError(number, what);
        return std::move(result);
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string word; words >> word;)
            args.push_back(word);
        const int32_t kind = kindOf(command);
        if (command == "name") {
            if (args.size() != 1 || args[0].size() > 127)
                return fail("name takes a name of 1 to 127 characters");
            result.rules.name = args[0];
        } else if (command == "rule") {
            const int32_t listKind = args.size() == 1 ? kindOf(args[0]) : -1;
            if (listKind < 0)
                return fail("rule takes a kind: stance, movement, direction, action or look");
            // The pointer is renewed with each rule, so growth of the list, which may move its
            // elements, does not leave it stale.
            rule = &result.rules.rules[static_cast<size_t>(listKind)].emplace_back();
            // All kinds start fully allowed; a kind line changes its own mask only.
            for (int32_t k = 0; k < AC_KIND_COUNT; ++k)
                rule->masks[static_cast<size_t>(k)] = allAnimControlValues(k);
        } else if (kind >= 0 || command == "sequence" || command == "item") {
            if (!rule)
                return fail(command + " needs a rule above it");
            std::string error;
            if (kind >= 0) {
                error = maskOf(kind, args, rule->masks[static_cast<size_t>(kind)]);
            } else if (command == "sequence") {
                for (const std::string& mark : args) {
                    if (mark == "idle")
                        rule->sequenceFlags |= AnimationSequence::SEQUENCE_IDLE;
                    else if (mark == "end")
                        rule->sequenceFlags |= AnimationSequence::SEQUENCE_END_MARK;
                    else
                        error = "sequence takes the marks idle and end";
                }
            } else {
                error = parseItem(args, rule->items.emplace_back());
            }
            if (!error.empty())
                return fail(error);
        } else {
            return fail("unknown line [" + command + "]");
        }
    }
    // Checked after the last line because the name line may stand anywhere; this error has no line
    // number.
    if (result.rules.name.empty())
        result.error = "the map has no name line";
    return result;
}

} // namespace kv
