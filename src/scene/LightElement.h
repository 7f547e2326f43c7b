// A scene light as model drawing reads it: the record its rebuild fills,
// answering model drawing's three calls from the light itself (its data,
// colour multipliers, hollywood instances, range and texture space).
#pragma once

#include "render/pass/element/ElementLight.h"

namespace kv {

class Light;
struct LitMaterial;

class LightElement final : public ElementLight {
public:
    // The fill colour's share of a fill light's diffuse colour until the
    // settings give another.
    static constexpr float FILL_COLOR_DIFFUSE_MULT = 0.5f;

    explicit LightElement(const Light& light) : light_(&light) {}
    LightElement(const LightElement&) = delete;
    LightElement& operator=(const LightElement&) = delete;

    bool setupShaderLight(MaterialPassTarget& target, const Material& material, const platform::GfxMatrix& worldInverse,
        ShaderProgram* vertex, ShaderProgram* pixel, int32_t instance) const override;
    bool setFixedFunctionLight(DeviceStateCache& cache, const Material& material, int32_t index) const override;
    void addFillColor(const Material& material, std::array<float, 3>& fill) const override;

    // What a light reads of a material: its diffuse and specular colours,
    // its fill colour, and its light group as the exterior or interior
    // choice.
    static LitMaterial litMaterialOf(const Material& material);

private:
    const Light* light_;
};

} // namespace kv
