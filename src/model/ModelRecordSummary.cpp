// One line that sums a model's saved record up, for the resource log: the
// same text for a record as it is written and as it is read back, so a save
// and a restore can be compared from the log alone. The bits a read sets or
// clears on purpose (pushed, pending work, the push's element bits) and the
// mark of the last pose pass, which every frame sets again, are left out;
// the body's animations are named with their phases.
#include "model/Model.h"

#include "core/variables/NumberText.h"
#include "model/anim/AnimationChannel.h"
#include "model/anim/AnimationInstance.h"

#include <cstdio>

namespace kv {
namespace {

constexpr uint32_t SUMMARY_FLAGS_SKIPPED = ModelFlag::PUSHED | ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING |
    ModelFlag::LIGHTS_PENDING | ModelFlag::PHYSICS_BONES_PENDING | ModelFlag::BONE_POSE;
constexpr uint32_t SUMMARY_FLAGS_EX_SKIPPED =
    ModelFlagEx::CROWD_UNSEEN | ModelFlagEx::WAVES_CHECKED | ModelFlagEx::WAVES_PENDING;
constexpr uint32_t SUMMARY_ELEMENT_SKIPPED = 0x20 | 0x200 | 0x400;

void appendVector(std::string& out, const char* label, const Vector3& v)
{
    out += label;
    out += " (";
    for (int i = 0; i < 3; ++i) {
        out += formatFixed(static_cast<double>(v[i]), 3);
        out += i < 2 ? " " : ")";
    }
}

std::string hexWord(uint32_t value)
{
    char text[16];
    (void)std::snprintf(text, sizeof(text), "%X", static_cast<unsigned>(value));
    return text;
}

} // namespace

std::string Model::recordSummary() const
{
    std::string out;
    appendVector(out, "at", pose_.origin);
    appendVector(out, ", x", pose_.rotation.row[0]);
    appendVector(out, ", z", pose_.rotation.row[2]);
    out += ", flags " + hexWord(flags & ~SUMMARY_FLAGS_SKIPPED) + " " + hexWord(flagsEx & ~SUMMARY_FLAGS_EX_SKIPPED);
    out += ", elements";
    for (const ModelElement& element : elements_)
        out += " " + hexWord(element.flags & ~SUMMARY_ELEMENT_SKIPPED) + "/" + std::to_string(element.currentLod);
    // What the body plays and how far each animation has come: a restore in
    // another process picks the walk up at the phase it was saved at.
    out += ", body";
    const AnimationChannel& body = animation.channels[0];
    for (int32_t i = 0; i < body.count(); ++i) {
        if (const AnimationInstance* instance = body.instance(i))
            out += " " + std::string(instance->name()) + "@" + formatFixed(instance->timing.phase, 6);
    }
    return out;
}

} // namespace kv
