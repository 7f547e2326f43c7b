#include "platform/gfx/gl/GlShaderPipeline.h"

#include "platform/gfx/gl/GlFixedFunctionState.h"

namespace kv::platform {

bool GlShaderPipeline::addShader(const GfxShader& shader, std::string* error)
{
    std::unique_ptr<GlShaderTranslation> translation = GlShaderTranslation::translate(shader.bytecode(), error);
    if (!translation) {
        return false;
    }
    cache_.addShader(shader.serial(), std::move(translation));
    return true;
}

bool GlShaderPipeline::bind(const GfxStateStore& state, const GlDrawTarget& target)
{
    const GfxShader* vertexShader = state.vertexShader();
    const GfxShader* pixelShader = state.pixelShader();
    const uint64_t vertexSerial = vertexShader != nullptr ? vertexShader->serial() : 0;
    const uint64_t pixelSerial = pixelShader != nullptr ? pixelShader->serial() : 0;
    GlFixedVertexKey vertexKey {};
    GlFixedPixelKey pixelKey {};
    if (vertexSerial == 0) {
        vertexKey = GlFixedFunctionState::vertexKey(state);
    }
    if (pixelSerial == 0) {
        pixelKey = GlFixedFunctionState::pixelKey(state);
    }
    GlShaderProgram* program = cache_.program(vertexSerial, vertexKey, pixelSerial, pixelKey);
    if (program == nullptr) {
        return false;
    }
    if (program != bound_) {
        glUseProgram(program->name());
        bound_ = program;
        ++programBinds_;
    }
    program->upload(state, target);
    return true;
}

} // namespace kv::platform
