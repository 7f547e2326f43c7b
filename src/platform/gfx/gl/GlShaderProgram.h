// One linked GL program: a vertex stage (translated shader or generated
// fixed-function stage) with a pixel stage (the same choice), and the
// uniforms it takes from the device state before each draw. Values are sent
// only when they differ from what the program last received, a translated
// stage's constants only for the registers that changed since, and the
// epilogue's (clip planes, alpha test, fog) only when the device's settings
// did.
#pragma once

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlApi.h"
#include "platform/gfx/gl/GlCallQueue.h"
#include "platform/gfx/gl/GlConstantSlots.h"
#include "platform/gfx/gl/GlPipeline.h"
#include "platform/gfx/gl/GlShaderTranslation.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kv::platform {

class GlShaderProgram {
public:
    // A compiled stage and what the program needs to know of it. A null
    // translation marks a generated fixed-function stage.
    struct Stage {
        GLuint shader = 0;
        const GlShaderTranslation* translation = nullptr;
    };
    // A vertex input the program reads, by attribute name and the device's
    // declaration usage and index.
    struct Input {
        std::string name;
        int32_t usage = 0;
        int32_t usageIndex = 0;
    };

    // Null, with the GL linker's message in `error`, when the stages do not
    // link.
    static std::unique_ptr<GlShaderProgram> link(const Stage& vertex, const Stage& pixel,
        const std::vector<Input>& inputs, std::string* error);
    ~GlShaderProgram();
    GlShaderProgram(const GlShaderProgram&) = delete;
    GlShaderProgram& operator=(const GlShaderProgram&) = delete;

    GLuint name() const { return program_; }
    // Sends what changed; the program must be in use.
    void upload(const GfxStateStore& state, const GlDrawTarget& target);

private:
    enum Uniform : int32_t {
        CLIP_PLANES,
        POSITION_FIXUP,
        ALPHA_FUNC,
        ALPHA_REF,
        ALPHA_TARGET,
        FOG_MODE,
        FOG_PARAMS,
        FOG_COLOR,
        TRANSFORMS,
        TEXTURE_MATRICES,
        MATERIAL,
        MATERIAL_POWER,
        GLOBAL_AMBIENT,
        LIGHT_DIFFUSE,
        LIGHT_SPECULAR,
        LIGHT_AMBIENT,
        LIGHT_POSITION,
        LIGHT_DIRECTION,
        LIGHT_FACTORS,
        LIGHT_CONE,
        TEXTURE_FACTOR,
        VERTEX_FLOATS,
        VERTEX_INTS,
        VERTEX_BOOLS,
        PIXEL_FLOATS,
        PIXEL_INTS,
        PIXEL_BOOLS,
        UNIFORM_COUNT,
    };
    using Shape = GlUniformKind;

    struct Slot {
        GLint location = -1;
        std::vector<uint32_t> sent; // the values last sent, as bits
    };

    explicit GlShaderProgram(GLuint program) : program_(program) {}
    void findUniforms(const Stage& vertex, const Stage& pixel);
    void findConstantArray(Uniform uniform, const std::string& name,
        const std::vector<GlShaderTranslation::RegisterRange>& ranges, int32_t registers);
    void send(Uniform uniform, Shape shape, const void* values, int32_t count);
    // Sends `count` elements of a constant array from element `firstSlot`.
    void sendSlots(Uniform uniform, Shape shape, const void* values, int32_t firstSlot, int32_t count);
    void uploadEpilogue(const GfxStateStore& state, const GlDrawTarget& target);
    void uploadTransforms(const GfxStateStore& state);
    void uploadTextureMatrices(const GfxStateStore& state);
    void uploadLighting(const GfxStateStore& state);
    void uploadConstants(GfxShaderStage stage, const GfxConstantRegisters& constants);

    GLuint program_ = 0;
    std::array<Slot, UNIFORM_COUNT> slots_ {};
    const GlShaderTranslation* vertexTranslation_ = nullptr;
    const GlShaderTranslation* pixelTranslation_ = nullptr;
    static constexpr uint64_t NEVER_UPLOADED = ~0ull;
    std::array<uint64_t, GFX_SHADER_STAGE_COUNT> constantRevisions_ {NEVER_UPLOADED, NEVER_UPLOADED};
    // Per constant array: the elements the linker kept, and whether a part
    // of it may be sent at its own element's location.
    std::array<int32_t, UNIFORM_COUNT> activeSlots_ {};
    std::array<bool, UNIFORM_COUNT> partialUploads_ {};
    // The fixed pipeline's program reads the normal matrix (its lighting or texture coordinates need normals).
    bool readsNormalMatrix_ = false;
    // Per constant array, the register of each slot (-1 outside the file).
    std::array<std::vector<int32_t>, UNIFORM_COUNT> slotRegisters_ {};
    // Per float constant array, the slots that read each register.
    std::array<std::vector<GlSlotSpan>, GFX_SHADER_STAGE_COUNT> floatRegisterSlots_ {};
    // The device settings the epilogue's uniforms were last worked out from:
    // while they hold, a draw has nothing of them to look at.
    uint64_t epilogueRevision_ = 0;
    // Likewise for the generated vertex stage's lighting and texture
    // matrices, and the generated pixel stage's texture factor.
    uint64_t lightingRevision_ = 0;
    uint64_t factorRevision_ = 0;
    bool epilogueAlphaOnly_ = false;
    std::vector<float> floatScratch_;
    std::vector<int32_t> intScratch_;
};

} // namespace kv::platform
