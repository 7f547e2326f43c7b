// The shader set that draws water surfaces (river, lake and ocean) with vertex
// waves, a reflection or ambient base, and one point or directional light
// with specular highlights. MultyShaderWaterNorm20 is its normal-mapped twin;
// both share the Setup, the macros, the entry indices and the enumeration
// machinery, and differ in names, the vertex enumeration and validity.
#pragma once

#include "render/resource/shader/MultyShader.h"

namespace kv {

class MultyShaderWater20 : public MultyShader {
public:
    static constexpr int32_t VERTEX_TABLE_SIZE = 1620;
    static constexpr int32_t PIXEL_TABLE_SIZE = 486;

    class Setup {
    public:
        virtual ~Setup() = default;
        virtual bool firstQuery() const { return false; }
        virtual bool secondQuery() const { return false; }
        virtual void vertexShaderVersion(int32_t* major, int32_t* minor) const;

        int32_t ambient = 0;
        int32_t bones = 0;
        int32_t light = 0;
        int32_t lmode = 0;
        int32_t specular = 0;
        int32_t water = 0;
        int32_t wave = 0;
    };

    MultyShaderWater20() : MultyShaderWater20(244, 26, 32) {}

    Setup& setup() { return setup_; }
    const Setup& setup() const { return setup_; }

    void setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const override;
    std::string vertexShaderName() const override;
    std::string pixelShaderName() const override;
    int32_t vertexEntryIndex() const override;
    int32_t pixelEntryIndex() const override;
    [[nodiscard]] bool nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    [[nodiscard]] bool nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    void vertexShaderVersion(int32_t* major, int32_t* minor) const override;
    int32_t vertexTableSize() const override { return VERTEX_TABLE_SIZE; }
    int32_t pixelTableSize() const override { return PIXEL_TABLE_SIZE; }

protected:
    MultyShaderWater20(int32_t sourceId, int32_t vertexSlot, int32_t pixelSlot)
        : MultyShader(sourceId, vertexSlot, pixelSlot)
    {
    }
    // The rule both water sets share; `needAmbientWithoutLight` is this
    // set's extra demand that an unlit surface have an ambient term.
    bool valid(const ShaderProfileIndices& profiles, bool needAmbientWithoutLight) const;
    virtual std::string_view vertexBaseName() const { return "vs-water20"; }
    virtual std::string_view pixelBaseName() const { return "ps-water20"; }

    Setup setup_;
};

class MultyShaderWaterNorm20 : public MultyShaderWater20 {
public:
    MultyShaderWaterNorm20() : MultyShaderWater20(245, 27, 33) {}

    std::string vertexShaderName() const override;
    [[nodiscard]] bool nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    [[nodiscard]] bool nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    void vertexShaderVersion(int32_t* major, int32_t* minor) const override;

protected:
    std::string_view vertexBaseName() const override { return "vs-waternorm20"; }
    std::string_view pixelBaseName() const override { return "ps-waternorm20"; }
};

} // namespace kv
