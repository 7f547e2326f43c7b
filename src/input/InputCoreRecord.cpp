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
    int32_t total = 0;
    if (!add(total, readRig(in, characterRig_)) || !add(total, readRig(in, thirdPersonRig_)) ||
        !add(total, freeRig_.smoother.read(in)))
        return total;
    InputVirtualPointer& cursor = virtualDevices_.cursor();
    PointerMotion& motion = virtualDevices_.motion();
    FieldReader fields(in, "InputCore");
    fields(freeRig_.scale)(freeRig_.position);
    fields(cursor.enabled)(cursor.x)(cursor.y)(cursor.minX)(cursor.minY)(cursor.maxX)(cursor.maxY);
    fields(motion.enabled)(motion.dx)(motion.dy)(motion.wheel);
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
    if (!add(total, virtualDevices_.keys().read(in)))
        return total;
    // Movement and the buttons' state belong to the frame they came in.
    motion.clear();
    virtualDevices_.keys().reset();
    updateRelativeMouse();
    return total;
}

} // namespace kv
