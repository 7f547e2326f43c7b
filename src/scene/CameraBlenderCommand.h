// What the blender keeps of one played camera word: the fixed 724-byte
// command record as it is saved inside a blend item, with the fields the
// blender reads. Names are raw 128-byte buffers; a reader terminates them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

// An entity a word names: what it looks at or turns about.
struct CameraBlenderEntity {
    std::array<char, 128> object{};
    std::array<char, 128> bone{};
    float offset = 0.0f;
};

struct CameraBlenderShake {
    float amplitude = 0.0f;
    float frequency = 0.0f;
};

struct CameraBlenderCommand {
    static constexpr int32_t RECORD_SIZE = 724;
    static constexpr size_t NAME_SIZE = 128;

    static constexpr uint32_t FLAG_HAND_TO_RIGS = 0x1;
    static constexpr uint32_t FLAG_TRACKING = 0x2;
    static constexpr uint32_t FLAG_TARGET = 0x4;
    static constexpr uint32_t FLAG_CENTRE = 0x8;
    static constexpr uint32_t FLAG_ROTATION = 0x10;
    static constexpr uint32_t FLAG_TWIST = 0x20;
    static constexpr uint32_t FLAG_ZOOM = 0x40;
    static constexpr uint32_t FLAG_PAN = 0x80;
    static constexpr uint32_t FLAG_TIMING = 0x100;
    static constexpr uint32_t FLAG_FOV = 0x200;

    uint32_t flags = FLAG_TRACKING;
    std::array<char, NAME_SIZE> camera{};
    float hold = 0.0f;
    uint32_t shakeAxes = 0;
    CameraBlenderShake shake[3];
    float blendTime = 0.0f;
    float blendCurve = 1.0f;
    int32_t pictureBlend = 0;
    CameraBlenderEntity target;
    CameraBlenderEntity centre;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float twist = 0.0f;
    float zoom = 0.0f;
    float fov = 0.0f;
    float panX = 0.0f;
    float panY = 0.0f;

    std::string cameraName() const;
    void setCameraName(const std::string& name);

    // The 724 bytes field by field; bytes moved or the first negative
    // result. A read terminates every name and changes nothing on failure.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

// A name buffer as text, up to its first NUL (or the whole buffer).
std::string blenderNameText(const std::array<char, 128>& name);
// Copies at most 127 characters and terminates.
void setBlenderName(std::array<char, 128>& name, const std::string& text);

} // namespace kv
