// One parsed camera word: a camera placement, how it is reached (blend time
// and curve, or a cut with a still picture of the previous frame), how long
// it is held, and what is done there (target, orbit centre, pan, dolly,
// roll, shake, field of view). The record is 724 bytes and moves as it lies
// in memory, in saves too, so its layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class FieldReader;
class FieldWriter;

// flags of a camera command.
inline constexpr uint32_t CAMERA_COMMAND_RIGS = 0x1;     // "!": the placement is handed to the input rigs
inline constexpr uint32_t CAMERA_COMMAND_TRACKING = 0x2; // recomputed every frame; "." clears it
inline constexpr uint32_t CAMERA_COMMAND_TARGET = 0x4;
inline constexpr uint32_t CAMERA_COMMAND_CENTRE = 0x8;
inline constexpr uint32_t CAMERA_COMMAND_ROTATION = 0x10;
inline constexpr uint32_t CAMERA_COMMAND_TWIST = 0x20;
inline constexpr uint32_t CAMERA_COMMAND_ZOOM = 0x40;
inline constexpr uint32_t CAMERA_COMMAND_PAN = 0x80;
inline constexpr uint32_t CAMERA_COMMAND_TIMING = 0x100;
inline constexpr uint32_t CAMERA_COMMAND_FOV = 0x200;

// shakeAxes bits.
inline constexpr uint32_t CAMERA_SHAKE_X = 0x1;
inline constexpr uint32_t CAMERA_SHAKE_Y = 0x2;
inline constexpr uint32_t CAMERA_SHAKE_Z = 0x4;

inline constexpr size_t CAMERA_COMMAND_NAME_CAPACITY = 128;

// An entity the command looks at or turns about: an object (or waypoint,
// dialog alias, "%camera%"), one of its bones, and a height added to it.
struct CameraEntity {
    char object[CAMERA_COMMAND_NAME_CAPACITY];
    char bone[CAMERA_COMMAND_NAME_CAPACITY];
    float offset;
};

struct CameraShake {
    float amplitude; // radians
    float frequency;
};

struct CameraCommand {
    static constexpr int32_t SIZE = 724;

    uint32_t flags;
    char camera[CAMERA_COMMAND_NAME_CAPACITY];
    float hold;
    uint32_t shakeAxes;
    CameraShake shakeX;
    CameraShake shakeY;
    CameraShake shakeZ;
    float blendTime;
    float blendCurve;
    int32_t pictureBlend;
    CameraEntity target;
    CameraEntity centre; // no object: a point `offset` metres in front of the camera
    float rotation[2];   // yaw, pitch (radians)
    float twist;         // radians
    float zoom;          // metres
    float fov;           // fraction
    float pan[2];        // sideways, upwards (metres)
};

static_assert(sizeof(CameraEntity) == 260);
static_assert(sizeof(CameraCommand) == CameraCommand::SIZE);
static_assert(offsetof(CameraCommand, camera) == 4);
static_assert(offsetof(CameraCommand, hold) == 132);
static_assert(offsetof(CameraCommand, shakeAxes) == 136);
static_assert(offsetof(CameraCommand, shakeX) == 140);
static_assert(offsetof(CameraCommand, shakeY) == 148);
static_assert(offsetof(CameraCommand, shakeZ) == 156);
static_assert(offsetof(CameraCommand, blendTime) == 164);
static_assert(offsetof(CameraCommand, blendCurve) == 168);
static_assert(offsetof(CameraCommand, pictureBlend) == 172);
static_assert(offsetof(CameraCommand, target) == 176);
static_assert(offsetof(CameraCommand, target) + offsetof(CameraEntity, bone) == 304);
static_assert(offsetof(CameraCommand, target) + offsetof(CameraEntity, offset) == 432);
static_assert(offsetof(CameraCommand, centre) == 436);
static_assert(offsetof(CameraCommand, rotation) == 696);
static_assert(offsetof(CameraCommand, twist) == 704);
static_assert(offsetof(CameraCommand, zoom) == 708);
static_assert(offsetof(CameraCommand, fov) == 712);
static_assert(offsetof(CameraCommand, pan) == 716);

// A record with every field 0 (a fresh record before parsing).
CameraCommand zeroCameraCommand();

// A name buffer as text, up to its first NUL (or the whole buffer).
std::string commandNameText(const char (&name)[CAMERA_COMMAND_NAME_CAPACITY]);
// Copies at most 127 characters and clears the rest of the buffer.
void copyCommandName(char (&to)[CAMERA_COMMAND_NAME_CAPACITY], std::string_view from);
// The shake of axis 0 (x), 1 (y) or 2 (z).
const CameraShake& commandShake(const CameraCommand& command, int axis);

// Field by field at the record's offsets. Names read from a stream are
// terminated in their last byte, whatever the stream held.
void writeFields(FieldWriter& out, const CameraCommand& command);
void readFields(FieldReader& in, CameraCommand& command);

} // namespace kv
