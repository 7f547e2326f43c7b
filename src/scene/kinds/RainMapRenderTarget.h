// The rain map generator's target in the renderer: the texture "ProcRainMap"
// drawn into by the orthographic scene pass, read back through a copy in
// system memory (a render target is never locked itself).
#pragma once

#include "render/resource/texture/TextureRef.h"
#include "scene/kinds/RainMapTracer.h"

namespace kv {

class ProcRainMap;
class RenderCore;

class RainMapRenderTarget final : public RainTraceTarget {
public:
    static constexpr const char* TARGET_NAME = "ProcRainMap";
    // The rain-map programs: height above the base in thousandths.
    static constexpr int32_t VERTEX_PROGRAM = 2;
    static constexpr int32_t PIXEL_PROGRAM = 2;

    explicit RainMapRenderTarget(RenderCore& render) : render_(render) {}
    ~RainMapRenderTarget() override;

    [[nodiscard]] bool allocate() override;
    void release() override;
    bool hasHandler() const override { return target() != nullptr; }
    void prepare(float bottom) override;
    [[nodiscard]] bool draw(const OrthoArea& area, int32_t width, int32_t height) override;
    Readback read(ImageBuffer& image) override;

private:
    ProcRainMap* target() const;

    RenderCore& render_;
    TextureRef reference_;
};

} // namespace kv
