/*
 * Moves a camera command to and from a stream as a flat run of fields and converts its fixed name
 * buffers to and from strings. write() and read() list the fields in the same order, which must
 * stay matched because nothing in the stream labels a field. The sum is 176 bytes up to
 * pictureBlend, 2 * 260 for the entities and 28 for the last seven floats, 724 in all.
 */
#include "scene/CameraBlenderCommand.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr int32_t BLENDER_NAME_BYTES = static_cast<int32_t>(CameraBlenderCommand::NAME_SIZE);

void writeBlenderEntity(FieldWriter& out, const CameraBlenderEntity& entity)
{
    out.bytes(entity.object.data(), BLENDER_NAME_BYTES).bytes(entity.bone.data(), BLENDER_NAME_BYTES)(entity.offset);
}

void readBlenderEntity(FieldReader& in, CameraBlenderEntity& entity)
{
    in.bytes(entity.object.data(), BLENDER_NAME_BYTES).bytes(entity.bone.data(), BLENDER_NAME_BYTES)(entity.offset);
    // The stream may hold 128 bytes without a NUL, so the last one is overwritten before the
    // buffer is used as a C string.
    entity.object.back() = '\0';
    entity.bone.back() = '\0';
}

} // namespace

std::string blenderNameText(const std::array<char, 128>& name)
{
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

void setBlenderName(std::array<char, 128>& name, const std::string& text)
{
    name.fill('\0');
    // The copy stops at 127 bytes, so the zero from fill() survives at the end; a 200-character
    // name loses its last 73.
    std::memcpy(name.data(), text.data(), std::min(text.size(), name.size() - 1));
}

std::string CameraBlenderCommand::cameraName() const
{
    return blenderNameText(camera);
}

void CameraBlenderCommand::setCameraName(const std::string& name)
{
    setBlenderName(camera, name);
}

int32_t CameraBlenderCommand::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(flags).bytes(camera.data(), BLENDER_NAME_BYTES)(hold)(shakeAxes);
    for (const CameraBlenderShake& s : shake)
        out(s.amplitude)(s.frequency);
    out(blendTime)(blendCurve)(pictureBlend);
    writeBlenderEntity(out, target);
    writeBlenderEntity(out, centre);
    out(yaw)(pitch)(twist)(zoom)(fov)(panX)(panY);
    return out.result();
}

int32_t CameraBlenderCommand::read(DataStream& stream)
{
    // Fields land in a local first, so a stream that ends halfway leaves this command whole.
    CameraBlenderCommand loaded;
    FieldReader in(stream, "camera command");
    in(loaded.flags).bytes(loaded.camera.data(), BLENDER_NAME_BYTES)(loaded.hold)(loaded.shakeAxes);
    for (CameraBlenderShake& s : loaded.shake)
        in(s.amplitude)(s.frequency);
    in(loaded.blendTime)(loaded.blendCurve)(loaded.pictureBlend);
    readBlenderEntity(in, loaded.target);
    readBlenderEntity(in, loaded.centre);
    in(loaded.yaw)(loaded.pitch)(loaded.twist)(loaded.zoom)(loaded.fov)(loaded.panX)(loaded.panY);
    if (in.failed())
        return in.result();
    loaded.camera.back() = '\0';
    *this = loaded;
    return in.result();
}

} // namespace kv
