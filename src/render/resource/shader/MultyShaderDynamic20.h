// The shader set that draws model surfaces: unlit or lit by one point or
// directional light, skinned, normal and parallax mapped, with environment
// reflections, specular terms, terrain blending, light masks, vertex waves
// and a depth-of-field depth output.
#pragma once

#include "render/resource/shader/MultyShader.h"

namespace kv {

class MultyShaderDynamic20 : public MultyShader {
public:
    static constexpr int32_t SOURCE_ID = 240;
    static constexpr int32_t VERTEX_SLOT = 25;
    static constexpr int32_t PIXEL_SLOT = 34;
    static constexpr int32_t VERTEX_TABLE_SIZE = 777600;
    static constexpr int32_t PIXEL_TABLE_SIZE = 77760;

    class Setup {
    public:
        virtual ~Setup() = default;
        virtual bool firstQuery() const { return false; }
        virtual bool secondQuery() const { return false; }
        // 2.0, or 3.0 when PARALLAX is above 1.
        virtual void vertexShaderVersion(int32_t* major, int32_t* minor) const;
        virtual void pixelShaderVersion(int32_t* major, int32_t* minor) const;
        // The validity rule, the same for both kinds.
        bool valid() const;

        int32_t depth = 0;
        int32_t parallax = 0;
        int32_t bones = 0;
        int32_t terrain = 0;
        int32_t normalmap = 0;
        int32_t envmap = 0;
        int32_t ambient = 0;
        int32_t light = 0;
        int32_t lmask = 0;
        int32_t lmode = 0;
        int32_t specular = 0;
        int32_t wave = 0;
    };

    MultyShaderDynamic20() : MultyShader(SOURCE_ID, VERTEX_SLOT, PIXEL_SLOT) {}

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
    void pixelShaderVersion(int32_t* major, int32_t* minor) const override;
    int32_t vertexTableSize() const override { return VERTEX_TABLE_SIZE; }
    int32_t pixelTableSize() const override { return PIXEL_TABLE_SIZE; }

private:
    Setup setup_;
};

} // namespace kv
