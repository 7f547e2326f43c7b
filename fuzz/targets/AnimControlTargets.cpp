// Animation control data: the rules map (.adb) as the rules manager reads
// it, and the animation control's save record. What a reader takes is then
// used as choosing does: every rule scored against states of every value
// and beyond, and a restored control scored against the rules.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/FieldWriter.h"
#include "kvanim/AnimRulesSource.h"
#include "model/Model.h"
#include "model/anim/AnimControl.h"
#include "model/anim/AnimCtrlRulesData.h"

#include <string>

namespace kv::fuzz {
namespace {

constexpr const char* FUZZ_RULES_SOURCE = R"(
name keeper
rule stance
stance stand
movement idle rotate
sequence idle
item idle length 1.2 blend 0.4 play 2 loop
rule stance
stance crouch stand
movement walk run
direction fw fw+left fw+right
item walk length 0.96 speed 1.5 random
item idle weight 0.5
rule action
action take_floor take_up
item take_*_pick seconds play 3
item hold_
rule look
look high
item look_up
)";

// States holding, in every kind, the first, the last, a negative and a
// value past the enumeration.
void scoreAgainstStates(const AnimControlRule& rule)
{
    for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind) {
        for (const int32_t value : {0, animControlValueCount(kind) - 1, -1, 31, 32, 1 << 30}) {
            AnimControlState state;
            state.stance = kind == AC_KIND_STANCE ? value : 0;
            state.movement = kind == AC_KIND_MOVEMENT ? value : 0;
            state.direction = kind == AC_KIND_DIRECTION ? value : 0;
            state.action = kind == AC_KIND_ACTION ? value : 0;
            state.look = kind == AC_KIND_LOOK ? value : 0;
            const int32_t score = rule.score(state);
            if (score != 0 && (score < 5 || score > 50))
                __builtin_trap();
        }
    }
}

} // namespace

void fuzzAnimRulesFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    AnimCtrlRulesData map;
    if (map.read(stream) < 0)
        return;
    if (map.name.size() > AnimCtrlRulesData::NAME_LIMIT)
        __builtin_trap();
    for (const auto& list : map.rules) {
        for (const AnimControlRule& rule : list) {
            scoreAgainstStates(rule);
            for (const AnimationSequenceItem& item : rule.items)
                if (item.nameView().size() >= AnimationSequenceItem::NAME_BYTES)
                    __builtin_trap();
        }
    }
}

void fuzzAnimControlRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    Model model("fuzz", PoseMatrix::identity());
    AnimControl control(model);
    const int32_t read = control.read(stream);
    if (read < 0)
        return;
    if (control.mapName().size() > AnimControl::NAME_LIMIT)
        __builtin_trap();
    AnimControlRule everything;
    everything.masks.fill(0xFFFFFFFFu);
    (void)everything.score(control.state);
    // No scene: the control has no map to apply and says so.
    if (control.applyRules())
        __builtin_trap();
    // Written again it is no longer than read: a stored name ends at its
    // first zero.
    MemoryStream again;
    const int32_t written = control.write(again);
    if (written < 0 || written > read)
        __builtin_trap();
}

int32_t writeAnimRulesSeed(DataStream& out)
{
    const AnimRulesSourceResult source = parseAnimRulesSource(FUZZ_RULES_SOURCE);
    return source.error.empty() ? writeAnimRulesFile(out, source.rules) : -1;
}

int32_t writeAnimControlSeed(DataStream& out)
{
    Model model("keeper", PoseMatrix::identity());
    AnimControl control(model);
    control.enable(true);
    control.state.stance = AC_STANCE_STAND_ITEM;
    control.state.movement = AC_MOVEMENT_RUN;
    control.state.direction = AC_DIRECTION_BK_RIGHT;
    control.state.action = AC_ACTION_TAKE_UP;
    control.state.look = AC_LOOK_LOW;
    control.state.changeFlags = AnimControlState::CHANGED | AnimControlState::WALK_TO_RUN;
    control.ruleIndex = {2, AnimControl::RULE_NONE, AnimControl::RULE_NONE, 0, AnimControl::RULE_UNMATCHED};
    control.ruleBlend = {0.4f, 0.0f, 0.0f, 1.0f, 0.0f};
    control.rulePlayTime = {1.92f, 0.0f, 0.0f, 3.0f, 0.0f};
    // The control has no scene to select a map in: its record's empty name
    // (the last two bytes) gives way to a map's name.
    MemoryStream record;
    const int32_t written = control.write(record);
    if (written < 2)
        return -1;
    FieldWriter fields(out);
    fields.bytes(record.data(), written - 2);
    fields.string16("keeper_rules");
    return fields.result();
}

} // namespace kv::fuzz
