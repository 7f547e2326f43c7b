// An element as the special target's orthographic pass draws it: the
// element's own drawer, except that the heights are measured from the
// target's bottom (vTT0.y), which an animated material's texture strip
// would otherwise overwrite with its own vTT0.
#pragma once

#include "render/pass/element/ElementDrawer.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"

namespace kv {

class TargetHeightsDrawer final : public ElementDrawer {
public:
    TargetHeightsDrawer(ElementDrawer& element, float bottom) : element_(element), bottom_(bottom) {}

    bool setupFixedPipeline(const Material& material, int32_t lightSelector, bool lightingOff) override
    {
        return element_.setupFixedPipeline(material, lightSelector, lightingOff);
    }
    void setupShaderConstants(const Material& material, ShaderProgram* vertex, ShaderProgram* pixel, int32_t light,
        int32_t ordinal, int32_t subPass) override
    {
        element_.setupShaderConstants(material, vertex, pixel, light, ordinal, subPass);
        if (VertexData* base = vertex ? vertex->binding(SV_TT0) : nullptr)
            base->setValues(0.0f, bottom_, 0.0f, 0.0f);
    }
    void drawLod(const Material& material, bool singlePass) override { element_.drawLod(material, singlePass); }
    bool worldMatrix(platform::GfxMatrix& out) const override { return element_.worldMatrix(out); }
    int32_t bonesPerVertex() const override { return element_.bonesPerVertex(); }
    int32_t lightCount() const override { return element_.lightCount(); }
    uint32_t lightFlags(int32_t light) const override { return element_.lightFlags(light); }
    bool lightIsPoint(int32_t light) const override { return element_.lightIsPoint(light); }
    bool lightHasAttenuationMap(int32_t light) const override { return element_.lightHasAttenuationMap(light); }

private:
    ElementDrawer& element_;
    float bottom_;
};

} // namespace kv
