// The animation control's part of its controller's save record.
#include "model/anim/AnimControl.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t AnimControl::write(DataStream& stream) const
{
    // The record carries no field tags or array counts, so the order here must match read() step
    // by step, and a change of AC_KIND_COUNT changes the layout.
    FieldWriter out(stream);
    out(state.changeFlags)(state.stance)(state.movement)(state.direction)(state.action)(state.look);
    out(flags);
    for (const int32_t index : ruleIndex)
        out(index);
    for (const float blend : ruleBlend)
        out(blend);
    for (const float time : rulePlayTime)
        out(time);
    out.string16(mapName_);
    return out.result();
}

int32_t AnimControl::read(DataStream& stream)
{
    FieldReader in(stream, "animation control");
    in(state.changeFlags)(state.stance)(state.movement)(state.direction)(state.action)(state.look);
    in(flags);
    // The applied rules come back with the state, so a rule chosen again after loading counts as
    // already applied and playRule does not start it anew.
    for (int32_t& index : ruleIndex)
        in(index);
    for (float& blend : ruleBlend)
        in(blend);
    for (float& time : rulePlayTime)
        in(time);
    mapName_.clear();
    in.string16(mapName_);
    return in.result();
}

} // namespace kv
