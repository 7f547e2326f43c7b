// The device's pipeline for every draw: the bound vertex and pixel shaders
// where there are any, generated fixed-function stages where there are none
// (a fixed-function vertex stage with a pixel shader is as valid as the
// reverse), linked into one program per combination and fed from the device
// state. One pipeline serves one GL context, and it owns that context's
// translated shaders and programs.
#pragma once

#include "platform/gfx/GfxShader.h"
#include "platform/gfx/gl/GlPipeline.h"
#include "platform/gfx/gl/GlProgramCache.h"

#include <string>

namespace kv::platform {

class GlShaderPipeline final : public GlPipeline {
public:
    // Translates a shader the device just made. False, with the reason in
    // `error`, when MojoShader cannot translate it.
    [[nodiscard]] bool addShader(const GfxShader& shader, std::string* error);
    void removeShader(uint64_t serial)
    {
        cache_.removeShader(serial);
        bound_ = nullptr;
        lastVertexSerial_ = 0;
        lastPixelSerial_ = 0;
        lastRevision_ = 0;
        lastProgram_ = nullptr;
    }

    // False when the program of the bound combination cannot be built.
    bool bind(const GfxStateStore& state, const GlDrawTarget& target) override;
    void transformsChanged() override {}
    // The next draw binds its program whatever this pipeline believes is bound.
    void forgetBinding() { bound_ = nullptr; }
    // Programs made current so far (a draw of the program already current
    // binds nothing).
    int32_t programBinds() const { return programBinds_; }

    const GlProgramCache& cache() const { return cache_; }

private:
    GlProgramCache cache_;
    // The program in use: the device is the only one that binds programs on
    // its context.
    const GlShaderProgram* bound_ = nullptr;
    int32_t programBinds_ = 0;
    // The shader pair of the last draw, the settings it was chosen under
    // (0: none chosen yet) and its program (null when it failed).
    uint64_t lastVertexSerial_ = 0;
    uint64_t lastPixelSerial_ = 0;
    uint64_t lastRevision_ = 0;
    GlShaderProgram* lastProgram_ = nullptr;
};

} // namespace kv::platform
