/*
 * Chooses the GL program for each draw, makes it current and has it load the device state.
 * addShader files a shader's translation in the cache under its serial, the same number bind later
 * hands to the cache to get a program. A missing shader counts as serial 0, which stands for a
 * generated stage described by a key read from the state.
 */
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
    GlShaderProgram* program = nullptr;
    // Two shaders name their program by their serials alone: the pair drawn
    // last needs no key built and no lookup. A generated stage's key is read
    // off the settings, so its program holds while they do.
    const bool generated = vertexSerial == 0 || pixelSerial == 0;
    if (lastRevision_ != 0 && vertexSerial == lastVertexSerial_ && pixelSerial == lastPixelSerial_
        && (!generated || state.settingsRevision() == lastRevision_)) {
        program = lastProgram_;
    } else {
        GlFixedVertexKey vertexKey {};
        GlFixedPixelKey pixelKey {};
        if (vertexSerial == 0) {
            vertexKey = GlFixedFunctionState::vertexKey(state);
        }
        if (pixelSerial == 0) {
            pixelKey = GlFixedFunctionState::pixelKey(state);
        }
        program = cache_.program(vertexSerial, vertexKey, pixelSerial, pixelKey);
        // A null program is remembered like any other, so a combination that failed is not asked
        // for again while its serials, and for a generated stage the settings, stay the same.
        lastVertexSerial_ = vertexSerial;
        lastPixelSerial_ = pixelSerial;
        lastRevision_ = state.settingsRevision();
        lastProgram_ = program;
    }
    if (program == nullptr) {
        return false;
    }
    if (program != bound_) {
        glUseProgram(program->name());
        bound_ = program;
        ++programBinds_;
    }
    // Runs even when the program was already current, because the state may have changed since its
    // last draw.
    program->upload(state, target);
    return true;
}

} // namespace kv::platform
