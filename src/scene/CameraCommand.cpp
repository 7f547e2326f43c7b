/*
 * Moves camera command records to and from a stream and handles their fixed-size name buffers.
 * writeFields and readFields visit the fields in the same order, which is also their order in
 * memory, so a change to one has to be made in the other. Both hand the target and the centre to a
 * helper pair that deals with one entity.
 */
#include "scene/CameraCommand.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr int32_t COMMAND_NAME_BYTES = static_cast<int32_t>(CAMERA_COMMAND_NAME_CAPACITY);

void writeCommandEntity(FieldWriter& out, const CameraEntity& entity)
{
    out.bytes(entity.object, COMMAND_NAME_BYTES).bytes(entity.bone, COMMAND_NAME_BYTES)(entity.offset);
}

void readCommandEntity(FieldReader& in, CameraEntity& entity)
{
    in.bytes(entity.object, COMMAND_NAME_BYTES).bytes(entity.bone, COMMAND_NAME_BYTES)(entity.offset);
    // A stored name that fills all 128 bytes loses its last character here, so the buffer can be
    // used as a C string afterwards.
    entity.object[CAMERA_COMMAND_NAME_CAPACITY - 1] = '\0';
    entity.bone[CAMERA_COMMAND_NAME_CAPACITY - 1] = '\0';
}

} // namespace

CameraCommand zeroCameraCommand()
{
    CameraCommand command{};
    return command;
}

std::string commandNameText(const char (&name)[CAMERA_COMMAND_NAME_CAPACITY])
{
    return std::string(name, strnlen(name, CAMERA_COMMAND_NAME_CAPACITY));
}

void copyCommandName(char (&to)[CAMERA_COMMAND_NAME_CAPACITY], std::string_view from)
{
    // One byte is kept back for the terminator: a name of 200 characters is cut to 127, and the
    // fill below supplies the NUL.
    const size_t n = std::min(from.size(), CAMERA_COMMAND_NAME_CAPACITY - 1);
    std::fill(std::begin(to), std::end(to), '\0');
    std::copy_n(from.data(), n, to);
}

const CameraShake& commandShake(const CameraCommand& command, int axis)
{
    // An axis other than 0 or 1 gives the z shake; the index is not range-checked.
    return axis == 0 ? command.shakeX : axis == 1 ? command.shakeY : command.shakeZ;
}

void writeFields(FieldWriter& out, const CameraCommand& command)
{
    out(command.flags).bytes(command.camera, COMMAND_NAME_BYTES)(command.hold)(command.shakeAxes);
    for (const CameraShake* shake : {&command.shakeX, &command.shakeY, &command.shakeZ})
        out(shake->amplitude)(shake->frequency);
    out(command.blendTime)(command.blendCurve)(command.pictureBlend);
    writeCommandEntity(out, command.target);
    writeCommandEntity(out, command.centre);
    out(command.rotation[0])(command.rotation[1])(command.twist)(command.zoom)(command.fov)(command.pan[0])(
        command.pan[1]);
}

void readFields(FieldReader& in, CameraCommand& command)
{
    in(command.flags).bytes(command.camera, COMMAND_NAME_BYTES)(command.hold)(command.shakeAxes);
    command.camera[CAMERA_COMMAND_NAME_CAPACITY - 1] = '\0';
    for (CameraShake* shake : {&command.shakeX, &command.shakeY, &command.shakeZ})
        in(shake->amplitude)(shake->frequency);
    in(command.blendTime)(command.blendCurve)(command.pictureBlend);
    readCommandEntity(in, command.target);
    readCommandEntity(in, command.centre);
    in(command.rotation[0])(command.rotation[1])(command.twist)(command.zoom)(command.fov)(command.pan[0])(
        command.pan[1]);
}

} // namespace kv
