// The input core's part of a saved game: the three rigs, the cursor, the
// pointer movement and the virtual buttons, field by field with no header.
// The pointer camera, the devices, the lock and the tuning are not saved.
#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "input/InputCore.h"

#include <cmath>

namespace kv {
namespace {

// Adds a record's result to the total; false (the total then the negative
// result) when it failed.
bool add(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

int32_t writeRig(DataStream& out, const CharacterCameraRig& rig)
{
    int32_t total = 0;
    if (!add(total, rig.smoother.write(out)))
        return total;
    FieldWriter fields(out);
    fields(rig.offset)(rig.distance)(rig.eyeHeight)(rig.eyeFrom)(rig.eyeTo)(rig.eyeStart)(rig.eyeDuration);
    (void)add(total, fields.result());
    return total;
}

int32_t readRig(DataStream& in, CharacterCameraRig& rig)
{
    int32_t total = 0;
    if (!add(total, rig.smoother.read(in)))
        return total;
    FieldReader fields(in, "CharacterCameraRig");
    fields(rig.offset)(rig.distance)(rig.eyeHeight)(rig.eyeFrom)(rig.eyeTo)(rig.eyeStart)(rig.eyeDuration);
    (void)add(total, fields.result());
    return total;
}

void takeRig(const CharacterCameraRig& from, CharacterCameraRig& rig)
{
    rig.smoother = from.smoother;
    rig.offset = from.offset;
    rig.distance = from.distance;
    rig.eyeHeight = from.eyeHeight;
    rig.eyeFrom = from.eyeFrom;
    rig.eyeTo = from.eyeTo;
    rig.eyeStart = from.eyeStart;
    rig.eyeDuration = from.eyeDuration;
}

} // namespace

int32_t InputCore::write(DataStream& out) const
{
    int32_t total = 0;
    if (!add(total, writeRig(out, characterRig_)) || !add(total, writeRig(out, thirdPersonRig_)) ||
        !add(total, freeRig_.smoother.write(out)))
        return total;
    const InputVirtualPointer& cursor = virtualDevices_.cursor();
    const PointerMotion& motion = virtualDevices_.motion();
    FieldWriter fields(out);
    fields(freeRig_.scale)(freeRig_.position);
    fields(cursor.enabled)(cursor.x)(cursor.y)(cursor.minX)(cursor.minY)(cursor.maxX)(cursor.maxY);
    fields(motion.enabled)(motion.dx)(motion.dy)(motion.wheel);
    if (!add(total, fields.result()))
        return total;
    (void)add(total, virtualDevices_.keys().write(out));
    return total;
}

int32_t InputCore::read(DataStream& in)
{
    // The record is read into spare rigs and a copy of the cursor first: the
    // running input takes it only once all of it was read and found sound.
    CharacterCameraRig spareCharacter;
    CharacterCameraRig spareThirdPerson;
    FreeCameraRig spareFree;
    InputVirtualPointer cursor = virtualDevices_.cursor();
    int32_t total = 0;
    if (!add(total, readRig(in, spareCharacter)) || !add(total, readRig(in, spareThirdPerson)) ||
        !add(total, spareFree.smoother.read(in)))
        return total;
    // The movement belongs to the frame it came in: read past, not kept.
    bool motionEnabled = false;
    float dx = 0.0f;
    float dy = 0.0f;
    float wheel = 0.0f;
    FieldReader fields(in, "InputCore");
    fields(spareFree.scale)(spareFree.position);
    fields(cursor.enabled)(cursor.x)(cursor.y)(cursor.minX)(cursor.minY)(cursor.maxX)(cursor.maxY);
    fields(motionEnabled)(dx)(dy)(wheel);
    if (!add(total, fields.result()))
        return total;
    // The cursor's place becomes window coordinates: a broken number in the
    // record is refused rather than carried into them.
    for (const float value : {cursor.x, cursor.y, cursor.minX, cursor.minY, cursor.maxX, cursor.maxY}) {
        if (!std::isfinite(value)) {
            logger().error("Saved input cursor is broken: a coordinate is not a number");
            return -1;
        }
    }
    // The buttons' part comes last and changes the buttons only when all of
    // it was read: after it, nothing refuses the record.
    if (!add(total, virtualDevices_.keys().read(in)))
        return total;
    takeRig(spareCharacter, characterRig_);
    takeRig(spareThirdPerson, thirdPersonRig_);
    freeRig_.smoother = spareFree.smoother;
    freeRig_.scale = spareFree.scale;
    freeRig_.position = spareFree.position;
    virtualDevices_.cursor() = cursor;
    PointerMotion& motion = virtualDevices_.motion();
    motion.enabled = motionEnabled;
    motion.clear();
    virtualDevices_.keys().reset();
    updateRelativeMouse();
    return total;
}

} // namespace kv
