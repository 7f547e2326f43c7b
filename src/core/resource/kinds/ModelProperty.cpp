/*
 * Reads and writes the properties of a model as a nested stream form with counted lists. Short
 * names go straight to the stream through their own functions, and the plain fields between them
 * go through short-lived field readers and writers. Each such step gives a byte count or a
 * negative result, which addPropertyStep gathers into one total; the first failure ends the method
 * and becomes its result. read and write have to keep the same order of steps.
 */
#include "core/resource/kinds/ModelProperty.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {
namespace {

constexpr const char* PROPERTY_RECORD = "model property";
// The least bytes a rule and an animation of a rule take in the stream: a
// count is refused when that many could not fit in what is left.
constexpr int32_t MIN_RULE_BYTES = 1 + 4;
// One byte for the shortest name, four for the flags and four for the speed.
constexpr int32_t MIN_RULE_ANIMATION_BYTES = 1 + 4 + 4;

// Adds a step's result to the running total; false once a step failed, with
// the total then holding that result.
bool addPropertyStep(int32_t& total, int32_t step)
{
    // The failure replaces the bytes counted so far, so callers can return the total as it is.
    if (step < 0) {
        total = step;
        return false;
    }
    total += step;
    return true;
}

int32_t readRuleAnimation(DataStream& stream, ModelRuleAnimation& animation)
{
    int32_t total = 0;
    if (!addPropertyStep(total, readShortName(stream, PROPERTY_RECORD, animation.name)))
        return total;
    // Made after the name, whose bytes are already in the total, so that this reader's result
    // covers the flags and speed alone.
    FieldReader in(stream, PROPERTY_RECORD);
    in(animation.flags)(animation.speed);
    return in.failed() ? in.result() : total + in.result();
}

int32_t readRule(DataStream& stream, ModelAnimationRule& rule)
{
    int32_t total = 0;
    if (!addPropertyStep(total, readShortName(stream, PROPERTY_RECORD, rule.id)))
        return total;
    FieldReader in(stream, PROPERTY_RECORD);
    int32_t count = 0;
    // At 9 bytes an animation, 80 bytes left allow a count of 8 (72 bytes) but not 9 (81 bytes).
    in.count(count, MIN_RULE_ANIMATION_BYTES);
    // Has to come before the resize, so that a refused count never sizes the list.
    if (!addPropertyStep(total, in.result()))
        return total;
    rule.animations.resize(static_cast<size_t>(count));
    for (ModelRuleAnimation& animation : rule.animations) {
        if (!addPropertyStep(total, readRuleAnimation(stream, animation)))
            return total;
    }
    return total;
}

} // namespace

void ModelProperty::clear()
{
    textureSet = 0;
    lightRules = {};
    rules.clear();
}

int32_t ModelProperty::read(DataStream& stream)
{
    // Nothing of an earlier read survives a failure; the object then holds the fields read so far
    // and defaults for the rest.
    clear();
    FieldReader in(stream, PROPERTY_RECORD);
    uint32_t magic = 0;
    in(magic);
    if (in.failed())
        return in.result();
    if (magic != MAGIC) {
        logger().error("Can't read %s: magic %08X, not %08X", PROPERTY_RECORD, magic, MAGIC);
        return -1;
    }
    in(textureSet);
    // The total starts only here, because the result of `in` already includes the magic: 4 + 4 = 8
    // bytes after the texture set.
    int32_t total = 0;
    if (!addPropertyStep(total, in.result()))
        return total;
    for (ShortName& name : lightRules) {
        if (!addPropertyStep(total, readShortName(stream, PROPERTY_RECORD, name)))
            return total;
    }
    // A new reader, since the result of `in` would add its first 8 bytes to the total again.
    FieldReader counts(stream, PROPERTY_RECORD);
    int32_t count = 0;
    counts.count(count, MIN_RULE_BYTES);
    if (!addPropertyStep(total, counts.result()))
        return total;
    // The list gets its full length before the rules are read, so after a failure the rules not
    // reached are present but empty.
    rules.resize(static_cast<size_t>(count));
    for (ModelAnimationRule& rule : rules) {
        if (!addPropertyStep(total, readRule(stream, rule)))
            return total;
    }
    return total;
}

int32_t ModelProperty::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(MAGIC)(textureSet);
    int32_t total = 0;
    if (!addPropertyStep(total, out.result()))
        return total;
    for (const ShortName& name : lightRules) {
        if (!addPropertyStep(total, writeShortName(stream, name)))
            return total;
    }
    // A fresh writer for each group of fields, so that each result is added to the total just
    // once.
    FieldWriter count(stream);
    count(static_cast<uint32_t>(rules.size()));
    if (!addPropertyStep(total, count.result()))
        return total;
    for (const ModelAnimationRule& rule : rules) {
        if (!addPropertyStep(total, writeShortName(stream, rule.id)))
            return total;
        FieldWriter animations(stream);
        // The count goes out even when it is zero, as readRule expects one after each id.
        animations(static_cast<uint32_t>(rule.animations.size()));
        if (!addPropertyStep(total, animations.result()))
            return total;
        for (const ModelRuleAnimation& animation : rule.animations) {
            if (!addPropertyStep(total, writeShortName(stream, animation.name)))
                return total;
            FieldWriter fields(stream);
            fields(animation.flags)(animation.speed);
            if (!addPropertyStep(total, fields.result()))
                return total;
        }
    }
    // Without rules, and with four names of one byte each, this is 8 + 4 + 4 = 16.
    return total;
}

} // namespace kv
