// The diagnostic shader set: shows one vector of the vertex data (tangent,
// binormal, normal, light or eye direction) as colour, with skinning.
#pragma once

#include "render/resource/shader/MultyShader.h"

namespace kv {

// The pixel side does not vary: its name and entry are constants that ignore setup_.
class MultyShaderVertexDebug : public MultyShader {
public:
    static constexpr int32_t VERTEX_TABLE_SIZE = 40;
    // One entry is enough because pixelEntryIndex returns 0 for every setup.
    static constexpr int32_t PIXEL_TABLE_SIZE = 1;

    class Setup {
    public:
        virtual ~Setup() = default;
        virtual bool firstQuery() const { return false; }
        virtual bool secondQuery() const { return false; }
        virtual void vertexShaderVersion(int32_t* major, int32_t* minor) const;

        int32_t bones = 0;
        int32_t vertexDebug = 0;
    };

    // Source 210, vertex slot 28 and pixel slot 35 must agree with ShaderDatabase, which files
    // VS_VDEBUG and PS_VDEBUG under these numbers.
    MultyShaderVertexDebug() : MultyShader(210, 28, 35) {}

    Setup& setup() { return setup_; }
    const Setup& setup() const { return setup_; }

    void setupMacros(ShaderMacroList& macros, const ShaderMacroSettings& settings) const override;
    std::string vertexShaderName() const override;
    std::string pixelShaderName() const override { return "ps-vd-vertexdebug"; }
    int32_t vertexEntryIndex() const override;
    int32_t pixelEntryIndex() const override { return 0; }
    [[nodiscard]] bool nextVertexPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    [[nodiscard]] bool nextPixelPermutation(bool restart, const ShaderProfileIndices& profiles) override;
    void vertexShaderVersion(int32_t* major, int32_t* minor) const override;
    int32_t vertexTableSize() const override { return VERTEX_TABLE_SIZE; }
    int32_t pixelTableSize() const override { return PIXEL_TABLE_SIZE; }

private:
    // Held by value: assigning an object derived from Setup would copy only the Setup part and
    // lose its overrides of the virtual queries.
    Setup setup_;
};

} // namespace kv
