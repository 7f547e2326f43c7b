// Choosing and playing the rules of an animation control.
#include "model/anim/AnimControl.h"

#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "model/Model.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimCtrlRulesData.h"
#include "model/anim/AnimationSequence.h"

#include <vector>

namespace kv {
namespace {

// Only these kinds play rules of their own; the others act through the
// masks alone.
constexpr int32_t APPLIED_KINDS[] = {AC_KIND_STANCE, AC_KIND_ACTION};

// A rule chosen for the row's kind is dropped while a rule of a column's kind
// above index 0 is applied: a stance gives way to an applied movement or
// direction rule.
constexpr bool BLOCKS[AC_KIND_COUNT][AC_KIND_COUNT] = {
    {false, true, true, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
    {false, false, false, false, false},
};

// The animation name for the item held by `child`: its '*' stands for the
// child's name, else the name is appended.
std::string childAnimationName(std::string_view name, const std::string& child)
{
    std::string out(name);
    // Only the first '*' is replaced. With a child named "cup", "hold_*_idle" becomes
    // "hold_cup_idle" and "hold_" becomes "hold_cup".
    const size_t star = out.find('*');
    if (star == std::string::npos)
        out += child;
    else
        out.replace(star, 1, child);
    return out;
}

} // namespace

bool AnimControl::applyRules()
{
    // Both early exits come before CHANGED is cleared, so a change made while the control is
    // disabled or its map cannot be loaded waits for a later call.
    if (!enabled() || !hasMap())
        return false;
    const AnimCtrlRulesData* const map = loadedMap();
    if (!map)
        return false;
    if ((state.changeFlags & AnimControlState::CHANGED) == 0)
        return true;
    // Only CHANGED is cleared; the walk/run bits stay for playRule to read. Clearing before
    // playing also means that a failed sequence is not tried again until the state changes once
    // more.
    state.changeFlags &= ~AnimControlState::CHANGED;
    bool result = true;
    // The stance goes first. An ordinary failure still lets the action play and only turns the
    // result false; `stop` ends the loop at once.
    for (const int32_t kind : APPLIED_KINDS) {
        bool stop = false;
        if (!playRule(*map, kind, stop))
            result = false;
        if (stop)
            return false;
    }
    return result;
}

int32_t AnimControl::chooseRule(const AnimCtrlRulesData& map, int32_t kind) const
{
    const std::vector<AnimControlRule>& rules = map.rules[static_cast<size_t>(kind)];
    std::vector<int32_t> candidates;
    int32_t best = 0;
    for (size_t i = 0; i < rules.size(); ++i) {
        const int32_t score = rules[i].score(state);
        if (score <= 0 || score < best)
            continue;
        // A better score throws away the weaker candidates, an equal one joins them. Scores 14,
        // 50, 0, 50 leave the candidates 1 and 3.
        if (score > best) {
            best = score;
            candidates.clear();
        }
        candidates.push_back(static_cast<int32_t>(i));
    }
    if (candidates.empty())
        return RULE_UNMATCHED;
    // The candidates are not empty here, so the remainder is defined, and the unsigned cast keeps
    // the index in range even for a negative number. The number is drawn before the blocking test,
    // so a blocked choice uses one up too.
    const int32_t choice = candidates[static_cast<size_t>(randomInt()) % candidates.size()];
    for (int32_t other = 0; other < AC_KIND_COUNT; ++other)
        if (other != kind && BLOCKS[kind][other] && ruleIndex[static_cast<size_t>(other)] > 0)
            return RULE_UNMATCHED;
    return choice;
}

bool AnimControl::playRule(const AnimCtrlRulesData& map, int32_t kind, bool& stop)
{
    const size_t k = static_cast<size_t>(kind);
    const int32_t choice = chooseRule(map, kind);
    // The same choice again, RULE_UNMATCHED included, leaves the channel as it is, so a state
    // change that picks the same rule does not restart its sequence.
    if (choice == ruleIndex[k])
        return true;
    ruleIndex[k] = choice;
    // With no fitting rule nothing new is played, and ruleBlend and rulePlayTime keep their former
    // values.
    if (choice == RULE_UNMATCHED)
        return true;
    const AnimControlRule& rule = map.rules[k][static_cast<size_t>(choice)];
    AnimationSequence sequence;
    sequence.flags = rule.sequenceFlags;
    if (!sequence.items.resize(static_cast<int32_t>(rule.items.size())))
        return logger().error("Fail to append control animation sequence for object [%s]", model_->name().c_str());
    // The items are copied because the steps below rename them and change the blending, which must
    // not reach the rule in the map.
    for (int32_t i = 0; i < sequence.items.count(); ++i)
        sequence.items[i] = rule.items[static_cast<size_t>(i)];

    if (kind == AC_KIND_STANCE && state.stance == AC_STANCE_STAND_ITEM) {
        ModelSceneHost* const host = model_->sceneHost();
        const Model* const child = host ? host->attachedChild(*model_) : nullptr;
        if (!child) {
            stop = true;
            return logger().error("Stand Item require attached child object for model [%s] (%s)",
                                  model_->name().c_str(), resourceName());
        }
        // The host needs no test here: a child was found, and that is only possible through a
        // host.
        AnimationDataManager* const animations = host->animations();
        bool resolved = true;
        for (AnimationSequenceItem& item : sequence.items) {
            item.setName(childAnimationName(item.nameView(), child->name()));
            if (!animations || !item.readLength(*animations)) {
                logger().error("Can't find animation [%s] for object [%s] (%s)", item.name.data(),
                               model_->name().c_str(), resourceName());
                // The loop goes on after a miss, so each animation that cannot be found is logged
                // before the whole application stops.
                resolved = false;
            }
        }
        if (!resolved) {
            stop = true;
            return false;
        }
    }

    if (!sequence.items.empty()) {
        AnimationSequenceItem& first = sequence.items[0];
        if ((state.changeFlags & (AnimControlState::WALK_TO_RUN | AnimControlState::RUN_TO_WALK)) != 0)
            first.blendPeriod = SWITCH_BLEND_SECONDS;
        // Taken after the override above, so a walk/run switch reports 1.0 here whatever the
        // rule's own period is.
        ruleBlend[k] = static_cast<float>(first.blendPeriod);
        double play = first.playTime;
        // With ITEM_PLAY_PASSES the play time counts passes and is turned into a duration: 2
        // passes at speed 0.5 and length 3 give 2 / 0.5 * 3 = 12. A speed of zero or less skips
        // the division and playTime stands as it is.
        if ((first.flags & AnimationSequenceItem::ITEM_PLAY_PASSES) != 0 && first.speed > 0.0)
            play = first.playTime / first.speed * first.length;
        // A random start takes 1.0 off, so 12 becomes 11; a value below 1.0 is left alone and so
        // cannot turn negative.
        if ((first.flags & AnimationSequenceItem::ITEM_RANDOM_START) != 0 && play >= 1.0)
            play -= 1.0;
        rulePlayTime[k] = static_cast<float>(play);
    }

    const int32_t channel = kind == AC_KIND_STANCE ? STANCE_CHANNEL : ACTION_CHANNEL;
    const bool played = model_->animation.channels[static_cast<size_t>(channel)].play(sequence, kind, false, false, true);
    model_->animation.flags |= ModelAnimation::FLAG_CHANNELS_ACTIVE;
    if (!played)
        return logger().error("Fail to append control animation sequence for object [%s]", model_->name().c_str());
    return true;
}

} // namespace kv
