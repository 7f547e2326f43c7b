// The rule-driven animation control of a controlled model. Its controller
// describes what the model does as an AnimControlState; applying the rules
// picks, for the stance and for the action, the best-fitting rule of the
// selected rules map (at random among equally good ones) and plays its
// sequence on the model's body channel (stance) or its second channel
// (action). Nothing is chosen again until the state changes.
//
// The control reaches the rules maps, the animations and the model attached
// to its model through the model's scene host. Controllers own one each and
// save it inside their own records.
#pragma once

#include "model/anim/AnimControlState.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class AnimCtrlRulesData;
class DataStream;
class Model;

class AnimControl {
public:
    // flags
    static constexpr uint32_t ENABLED = 0x1;
    static constexpr uint32_t HAS_MAP = 0x2;
    // ruleIndex values besides a rule's index.
    static constexpr int32_t RULE_NONE = -2;        // none chosen since the last reset
    static constexpr int32_t RULE_UNMATCHED = -1;   // no rule fitted
    static constexpr int32_t NAME_LIMIT = 127;
    // A walk/run switch cross-fades its first item over this many seconds.
    static constexpr double SWITCH_BLEND_SECONDS = 1.0;
    // The channel a kind plays on: the stance on the body, the action on
    // the second channel.
    static constexpr int32_t STANCE_CHANNEL = 0;
    static constexpr int32_t ACTION_CHANNEL = 1;

    explicit AnimControl(Model& model);

    Model& model() const { return *model_; }
    // The selected rules map: a map of the object's own ("<map>.<object>")
    // or the plain map; at most 127 characters.
    const std::string& mapName() const { return mapName_; }
    bool enabled() const { return (flags & ENABLED) != 0; }
    bool hasMap() const { return (flags & HAS_MAP) != 0; }

    // Sets or clears the enabled bit; clearing marks the state changed. A
    // real switch forgets the applied rules, so the next application
    // chooses afresh.
    void enable(bool on);
    // Enables `target` and copies the source's five values into it one by
    // one; a value outside its enumeration is refused with "invalid
    // animation state AC_<KIND> value" and the others still copied. False
    // when a value was refused.
    static bool copyState(AnimControl& target, const AnimControl& source);
    // The movement value, marking a change (and a walk/run switch); a value
    // outside AC_MOVEMENT is refused, logged, false.
    static bool setMovement(AnimControlState& state, int32_t value);
    // Selects the map of the object's own key, else the plain map; without
    // either it logs which map the model needed and stays without one.
    bool setRulesMap(const std::string& name);
    // Plays the sequences of the best rules for a changed state. False when
    // the control is disabled or has no usable map, or a chosen sequence
    // could not be built or played (logged); true otherwise, also when
    // nothing changed.
    bool applyRules();

    // The save record: the state, the flags, the applied rules and the map
    // name. Bytes or the first negative result; a name above 127 bytes is
    // refused before it is read.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    uint32_t flags = 0;
    AnimControlState state;
    std::array<int32_t, AC_KIND_COUNT> ruleIndex;
    // Per kind, the blending period and play time of the applied rule's
    // first item: controllers wait on them.
    std::array<float, AC_KIND_COUNT> ruleBlend {};
    std::array<float, AC_KIND_COUNT> rulePlayTime {};

private:
    void resetRules();
    // The model resource's name for messages; "" without one.
    const char* resourceName() const;
    // The loaded map of mapName_, or null.
    const AnimCtrlRulesData* loadedMap() const;
    // The rule of the kind that fits best, or RULE_UNMATCHED.
    int32_t chooseRule(const AnimCtrlRulesData& map, int32_t kind) const;
    // Builds and plays the rule's sequence for the kind; false when it could
    // not be built or played (logged). `stop` is set when the whole
    // application must end.
    bool playRule(const AnimCtrlRulesData& map, int32_t kind, bool& stop);

    Model* model_;
    std::string mapName_;
};

} // namespace kv
