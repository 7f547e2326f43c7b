// One vertex declaration per vertex format, made on the device whenever the
// renderer's device objects are made. On the fixed pipeline a format's slot
// holds its fallback's declaration, which matches the buffers made in the
// fallback format.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/device/mesh/VertexFormats.h"

#include <array>
#include <memory>
#include <vector>

namespace kv {

class DXStreamDeclarations {
public:
    DXStreamDeclarations() = default;
    ~DXStreamDeclarations() { release(); }
    DXStreamDeclarations(const DXStreamDeclarations&) = delete;
    DXStreamDeclarations& operator=(const DXStreamDeclarations&) = delete;

    // Releases what there is, then makes the 49 declarations; false without
    // a device, or when one cannot be made (logged; the slots made before it
    // stay until the next allocate or release).
    [[nodiscard]] bool allocate(platform::GfxDevice* device, bool fixedPipeline);
    void release();

    // The declaration of a format; null for VERTEX_FORMAT_NONE, an id outside
    // the table, or before allocate.
    platform::GfxVertexDeclaration* declaration(int32_t formatId) const;
    // The element list of a format's own record.
    static std::vector<platform::GfxVertexElement> elements(int32_t formatId);

private:
    std::array<std::unique_ptr<platform::GfxVertexDeclaration>, VERTEX_FORMAT_COUNT> declarations_;
};

} // namespace kv
