/*
 * Links a vertex and a pixel stage into one GL program and keeps its uniforms in step with the
 * device state. Linking looks up each uniform's location once; after that upload runs before a
 * draw and sends what differs from what the program already holds. Two filters do this: revision
 * numbers skip whole groups of settings or constants, and each uniform slot keeps a copy of the
 * values last sent. Uniform values belong to the program object, so both stay valid while other
 * programs are in use. Stages with a translation read the shader constant registers, generated
 * ones read transforms, lights and the texture factor.
 */
#include "platform/gfx/gl/GlShaderProgram.h"

#include "platform/gfx/GfxMath.h"
#include "platform/gfx/gl/GlFixedPixelSource.h"
#include "platform/gfx/gl/GlFixedVertexSource.h"
#include "platform/gfx/gl/GlProgramEpilogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::platform {

namespace {

// Unpacks a color with alpha in the top byte into red, green, blue, alpha from 0 to 1: 0x80FF0000
// gives {1, 0, 0, 0.502}.
std::array<float, 4> colorOf(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
        static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

void putColor(float* out, const GfxColorValue& color)
{
    out[0] = color.r;
    out[1] = color.g;
    out[2] = color.b;
    out[3] = color.a;
}

// The point p * m and the direction d * m (no translation).
GfxVector3 transformPoint(const GfxVector3& p, const GfxMatrix& m)
{
    return {p.x * m.at(0, 0) + p.y * m.at(1, 0) + p.z * m.at(2, 0) + m.at(3, 0),
        p.x * m.at(0, 1) + p.y * m.at(1, 1) + p.z * m.at(2, 1) + m.at(3, 1),
        p.x * m.at(0, 2) + p.y * m.at(1, 2) + p.z * m.at(2, 2) + m.at(3, 2)};
}

// The matrix's fourth row, its translation, is left out: moving the camera must not turn a light's
// direction.
GfxVector3 transformDirection(const GfxVector3& d, const GfxMatrix& m)
{
    return {d.x * m.at(0, 0) + d.y * m.at(1, 0) + d.z * m.at(2, 0),
        d.x * m.at(0, 1) + d.y * m.at(1, 1) + d.z * m.at(2, 1),
        d.x * m.at(0, 2) + d.y * m.at(1, 2) + d.z * m.at(2, 2)};
}

// A zero vector comes back unchanged instead of being divided by zero, so a light without a
// direction sends zeros and not NaN.
GfxVector3 unit(const GfxVector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? GfxVector3 {v.x / length, v.y / length, v.z / length} : v;
}

// The normal matrix (the transposed inverse of the upper 3 x 3) of a matrix
// whose last column is (0, 0, 0, 1), as the inverse of the whole matrix
// gives it: the 3 x 3 part alone decides it. False for any other matrix, or
// one that has no inverse.
bool affineNormalMatrix(const GfxMatrix& m, std::array<float, 9>& out)
{
    // The comparison is exact on purpose: any projective part, however small, makes the caller
    // take the full 4 x 4 inverse.
    if (m.at(0, 3) != 0.0f || m.at(1, 3) != 0.0f || m.at(2, 3) != 0.0f || m.at(3, 3) != 1.0f) {
        return false;
    }
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    // Cofactors; the inverse is their transpose over the determinant, so
    // the transposed inverse is the cofactors themselves over it.
    const float ca = e * i - f * h, cb = f * g - d * i, cc = d * h - e * g;
    const float cd = c * h - b * i, ce = a * i - c * g, cf = b * g - a * h;
    const float cg = b * f - c * e, ch = c * d - a * f, ci = a * e - b * d;
    const float determinant = a * ca + b * cb + c * cc;
    // The finite test also catches infinities and NaN among the matrix elements, which a
    // comparison with zero lets through.
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        return false;
    }
    // Example: a scale by (2, 1, 1) has determinant 2 and diagonal cofactors 1, 2, 2, so the
    // result's diagonal is 0.5, 1, 1. Normals shrink along the stretched axis, which keeps them
    // perpendicular to the surface.
    const float scale = 1.0f / determinant;
    out = {ca * scale, cb * scale, cc * scale, cd * scale, ce * scale, cf * scale, cg * scale, ch * scale,
        ci * scale};
    return true;
}

// Maps a shader input's usage and index to its attribute location. The range check comes before
// the narrowing cast, since an index of 256 would otherwise wrap to 0 and take another input's
// location.
GLuint attributeLocation(int32_t usage, int32_t usageIndex)
{
    if (usage < 0 || usage > 255 || usageIndex < 0 || usageIndex > 255) {
        return GL_ATTRIBUTE_NONE;
    }
    return glAttributeOf(static_cast<GfxDeclUsage>(usage), static_cast<uint8_t>(usageIndex));
}

} // namespace

// Returns null with GL's info log in `error` when linking fails, so `error` must point to a
// string. The program keeps the stages' translation pointers and reads them again on later
// uploads: the translations have to outlive it.
std::unique_ptr<GlShaderProgram> GlShaderProgram::link(const Stage& vertex, const Stage& pixel,
    const std::vector<Input>& inputs, std::string* error)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex.shader);
    glAttachShader(program, pixel.shader);
    // Locations bound here take effect at the next link, so this loop has to stay ahead of
    // glLinkProgram. Inputs without a location are left for GL to place.
    for (const Input& input : inputs) {
        const GLuint location = attributeLocation(input.usage, input.usageIndex);
        if (location != GL_ATTRIBUTE_NONE) {
            glBindAttribLocation(program, location, input.name.c_str());
        }
    }
    glLinkProgram(program);
    // The linked program no longer needs the shader objects. Detaching them lets the same shader
    // be linked into other programs and be freed when it is deleted, whatever programs were made
    // from it.
    glDetachShader(program, vertex.shader);
    glDetachShader(program, pixel.shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char text[2048] = {};
        glGetProgramInfoLog(program, sizeof(text), nullptr, text);
        *error = text;
        glDeleteProgram(program);
        return nullptr;
    }
    std::unique_ptr<GlShaderProgram> result(new GlShaderProgram(program));
    result->vertexTranslation_ = vertex.translation;
    result->pixelTranslation_ = pixel.translation;
    result->findUniforms(vertex, pixel);
    return result;
}

// Needs the owning context to be current. If the program is still in use there, GL puts off the
// deletion until another one takes its place.
GlShaderProgram::~GlShaderProgram()
{
    glDeleteProgram(program_);
}

// Fills the slot table after linking. A uniform that the linker dropped or that this pair of
// stages never declares gets location -1, and send then ignores it, so the upload methods can send
// values without asking which stages the program has.
void GlShaderProgram::findUniforms(const Stage& vertex, const Stage& pixel)
{
    struct Named {
        Uniform uniform;
        const char* name;
    };
    static const Named NAMES[] = {
        {CLIP_PLANES, GlProgramEpilogue::CLIP_PLANES_UNIFORM},
        {POSITION_FIXUP, GlProgramEpilogue::POSITION_FIXUP_UNIFORM},
        {ALPHA_FUNC, GlProgramEpilogue::ALPHA_FUNC_UNIFORM},
        {ALPHA_REF, GlProgramEpilogue::ALPHA_REF_UNIFORM},
        {ALPHA_TARGET, GlProgramEpilogue::ALPHA_TARGET_UNIFORM},
        {FOG_MODE, GlProgramEpilogue::FOG_MODE_UNIFORM},
        {FOG_PARAMS, GlProgramEpilogue::FOG_PARAMS_UNIFORM},
        {FOG_COLOR, GlProgramEpilogue::FOG_COLOR_UNIFORM},
        {TRANSFORMS, GlFixedVertexSource::TRANSFORMS},
        {TEXTURE_MATRICES, GlFixedVertexSource::TEXTURE_MATRICES},
        {MATERIAL, GlFixedVertexSource::MATERIAL},
        {MATERIAL_POWER, GlFixedVertexSource::MATERIAL_POWER},
        {GLOBAL_AMBIENT, GlFixedVertexSource::GLOBAL_AMBIENT},
        {LIGHT_DIFFUSE, GlFixedVertexSource::LIGHT_DIFFUSE},
        {LIGHT_SPECULAR, GlFixedVertexSource::LIGHT_SPECULAR},
        {LIGHT_AMBIENT, GlFixedVertexSource::LIGHT_AMBIENT},
        {LIGHT_POSITION, GlFixedVertexSource::LIGHT_POSITION},
        {LIGHT_DIRECTION, GlFixedVertexSource::LIGHT_DIRECTION},
        {LIGHT_FACTORS, GlFixedVertexSource::LIGHT_FACTORS},
        {LIGHT_CONE, GlFixedVertexSource::LIGHT_CONE},
        {TEXTURE_FACTOR, GlFixedPixelSource::TEXTURE_FACTOR},
    };
    for (const Named& named : NAMES) {
        slots_[named.uniform].location = glGetUniformLocation(program_, named.name);
    }
    // Kept apart from the slots because the normal matrix is one element of the transforms array:
    // the array can be active while this element is not read, and uploadTransforms then saves
    // itself the inverse.
    readsNormalMatrix_ = glGetUniformLocation(program_, GlFixedVertexSource::NORMAL_MATRIX_ELEMENT) >= 0;
    if (const GlShaderTranslation* translation = vertex.translation) {
        findConstantArray(VERTEX_FLOATS, translation->floatArrayName(), translation->floatRanges(),
            gfxFloatConstantCount(GFX_SHADER_VERTEX));
        findConstantArray(VERTEX_INTS, translation->intArrayName(), translation->intRanges(), GFX_INT_CONSTANTS);
        findConstantArray(VERTEX_BOOLS, translation->boolArrayName(), translation->boolRanges(), GFX_BOOL_CONSTANTS);
    }
    if (const GlShaderTranslation* translation = pixel.translation) {
        findConstantArray(PIXEL_FLOATS, translation->floatArrayName(), translation->floatRanges(),
            gfxFloatConstantCount(GFX_SHADER_PIXEL));
        findConstantArray(PIXEL_INTS, translation->intArrayName(), translation->intRanges(), GFX_INT_CONSTANTS);
        findConstantArray(PIXEL_BOOLS, translation->boolArrayName(), translation->boolRanges(), GFX_BOOL_CONSTANTS);
        // A sampler register reads the texture bound to the stage of the
        // same number.
        for (const GlShaderTranslation::Sampler& sampler : translation->samplers()) {
            // Sampler bindings are set once here, straight on the program without making it
            // current. They stay with the program, so no later upload touches them.
            const GLint location = glGetUniformLocation(program_, sampler.name.c_str());
            if (location >= 0) {
                glProgramUniform1i(program_, location, sampler.index);
            }
        }
    } else {
        // A generated pixel stage names its samplers by a prefix and the stage number. Stages it
        // does not sample have no location and are skipped.
        for (int32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
            const std::string name = GlFixedPixelSource::TEXTURE_PREFIX + std::to_string(stage);
            const GLint location = glGetUniformLocation(program_, name.c_str());
            if (location >= 0) {
                glProgramUniform1i(program_, location, stage);
            }
        }
    }
}

// Finds one constant array and works out how registers map to its elements. The translation packs
// the registers it uses into consecutive slots, so a slot's number need not be its register's
// number. `registers` is the size of the whole register file.
void GlShaderProgram::findConstantArray(Uniform uniform, const std::string& name,
    const std::vector<GlShaderTranslation::RegisterRange>& ranges, int32_t registers)
{
    Slot& slot = slots_[uniform];
    slot.location = glGetUniformLocation(program_, name.c_str());
    if (slot.location < 0) {
        return;
    }
    slotRegisters_[uniform] = glConstantSlotRegisters(ranges, registers);
    // Only float registers also get the map from register to slots: uploadConstants uses it to go
    // from recently written registers straight to the slots they feed.
    if (uniform == VERTEX_FLOATS || uniform == PIXEL_FLOATS) {
        floatRegisterSlots_[uniform == VERTEX_FLOATS ? GFX_SHADER_VERTEX : GFX_SHADER_PIXEL] =
            glRegisterSlotSpans(slotRegisters_[uniform], registers);
    }
    // The linker may keep fewer elements than the translation declared (up
    // to the last one the code reads). A part of the array is sent at its
    // element's location only where GL placed the kept elements one after
    // another; elsewhere the whole array goes every time.
    const GLchar* names[] = {name.c_str()};
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program_, 1, names, &index);
    GLint size = 0;
    if (index != GL_INVALID_INDEX) {
        glGetActiveUniformsiv(program_, 1, &index, GL_UNIFORM_SIZE, &size);
    }
    // With 6 kept elements, element 5 must sit at the array's location + 5 for partial uploads to
    // be allowed. A size of 0 still yields a valid name, [0], but the size test then rules partial
    // uploads out.
    const std::string last = name + "[" + std::to_string(std::max(size - 1, 0)) + "]";
    activeSlots_[uniform] = size;
    partialUploads_[uniform] = size > 0 && glGetUniformLocation(program_, last.c_str()) == slot.location + size - 1;
}

// Sends `count` elements from the start of a uniform, unless the program already holds them. This
// works only while each change to a slot's uniform goes through here or through sendSlots: a value
// set in some other way would leave the copy stale and a needed upload could be skipped.
void GlShaderProgram::send(Uniform uniform, Shape shape, const void* values, int32_t count)
{
    Slot& slot = slots_[uniform];
    if (slot.location < 0 || count <= 0) {
        return;
    }
    const size_t words = glUniformWords(shape) * static_cast<size_t>(count);
    // Compares bytes, not floats: a NaN with the same bits counts as unchanged, and -0 after 0 is
    // sent again. A different count changes the size and so always sends. For 8 VEC4 values that
    // is 32 words, 128 bytes.
    if (slot.sent.size() == words && std::memcmp(slot.sent.data(), values, words * 4) == 0) {
        return;
    }
    slot.sent.resize(words);
    std::memcpy(slot.sent.data(), values, words * 4);
    GlCallQueue::forThisThread().uniform(program_, slot.location, count, shape, values);
}

// Brings the program up to date for one draw. Each group remembers the revision it was last sent
// under, per program, so a program that sat idle while settings changed catches up at its next
// draw.
void GlShaderProgram::upload(const GfxStateStore& state, const GlDrawTarget& target)
{
    // Whether the target is alpha-only belongs to the target and not to the state, so the settings
    // revision does not tell of it and it is compared separately.
    if (state.settingsRevision() != epilogueRevision_ || target.alphaOnly != epilogueAlphaOnly_) {
        uploadEpilogue(state, target);
        epilogueRevision_ = state.settingsRevision();
        epilogueAlphaOnly_ = target.alphaOnly;
    }
    if (vertexTranslation_ != nullptr) {
        uploadConstants(GFX_SHADER_VERTEX, state.shaderConstants());
    } else {
        // Checked on every draw, as the world matrix may move without a new settings revision;
        // send drops the upload when the matrices are the same.
        uploadTransforms(state);
        // The lights, the material and the texture matrices are settings:
        // between draws that only move the world matrix there is nothing
        // of them to look at.
        if (state.settingsRevision() != lightingRevision_) {
            uploadTextureMatrices(state);
            uploadLighting(state);
            lightingRevision_ = state.settingsRevision();
        }
    }
    if (pixelTranslation_ != nullptr) {
        uploadConstants(GFX_SHADER_PIXEL, state.shaderConstants());
    } else if (state.settingsRevision() != factorRevision_) {
        const std::array<float, 4> factor = colorOf(state.renderState(GFX_RS_TEXTUREFACTOR));
        send(TEXTURE_FACTOR, Shape::VEC4, factor.data(), 1);
        factorRevision_ = state.settingsRevision();
    }
}

// Sends the values used by the code added to the stages: clip planes, position fixup, alpha test
// and fog. They are needed whether the stages are translated or generated.
void GlShaderProgram::uploadEpilogue(const GfxStateStore& state, const GlDrawTarget& target)
{
    // A plane that is off keeps everything: some drivers clip by every
    // distance a program writes, enabled or not.
    const uint32_t enabled = state.renderState(GFX_RS_CLIPPLANEENABLE);
    std::array<float, 4 * GlProgramEpilogue::CLIP_PLANES> planes {};
    // Bit i of the mask switches plane i: a mask of 5 takes planes 0 and 2 from the state. All
    // planes are sent each time, so one that was switched off is overwritten.
    for (int32_t i = 0; i < GlProgramEpilogue::CLIP_PLANES; ++i) {
        const GfxPlane plane = (enabled & (1u << i)) != 0 ? state.clipPlane(i) : GfxPlane {0, 0, 0, 1};
        planes[static_cast<size_t>(i) * 4] = plane.a;
        planes[static_cast<size_t>(i) * 4 + 1] = plane.b;
        planes[static_cast<size_t>(i) * 4 + 2] = plane.c;
        planes[static_cast<size_t>(i) * 4 + 3] = plane.d;
    }
    send(CLIP_PLANES, Shape::VEC4, planes.data(), GlProgramEpilogue::CLIP_PLANES);

    const GfxViewport& viewport = state.viewport();
    // The size of one pixel as a fraction of the viewport: 800 x 600 gives 0.00125 and about
    // 0.00167. An empty viewport gives 0 rather than a division by zero.
    const std::array<float, 4> fixup {viewport.width > 0 ? 1.0f / static_cast<float>(viewport.width) : 0.0f,
        viewport.height > 0 ? 1.0f / static_cast<float>(viewport.height) : 0.0f, 0.0f, 0.0f};
    send(POSITION_FIXUP, Shape::VEC4, fixup.data(), 1);

    const auto alphaFunc = static_cast<GLint>(GlProgramEpilogue::alphaFunc(state));
    send(ALPHA_FUNC, Shape::INT, &alphaFunc, 1);
    // Only the low 8 bits count, and the value goes out on the scale 0 to 255, not 0 to 1.
    const float alphaRef = static_cast<float>(state.renderState(GFX_RS_ALPHAREF) & 0xFF);
    send(ALPHA_REF, Shape::FLOAT, &alphaRef, 1);
    const GLint alphaTarget = target.alphaOnly ? 1 : 0;
    send(ALPHA_TARGET, Shape::INT, &alphaTarget, 1);

    const GLint fogMode = GlProgramEpilogue::fogMode(state);
    send(FOG_MODE, Shape::INT, &fogMode, 1);
    // With fog off the program keeps its old fog values. That does no harm, because switching fog
    // on is a settings change and comes through here again.
    if (fogMode != 0) {
        const float start = gfxStateFloat(state.renderState(GFX_RS_FOGSTART));
        const float end = gfxStateFloat(state.renderState(GFX_RS_FOGEND));
        // Perspective projections give the eye distance in w; others fog by depth.
        const float wBased = state.transform(GFX_TS_PROJECTION).at(2, 3) != 0.0f ? 1.0f : 0.0f;
        // The end and the inverse length of the fog range: start 10 and end 60 give 60 and 0.02,
        // so (end - distance) * 0.02 falls from 1 to 0 across it. An empty range gives 0 instead
        // of infinity.
        const std::array<float, 4> params {end, end != start ? 1.0f / (end - start) : 0.0f,
            gfxStateFloat(state.renderState(GFX_RS_FOGDENSITY)), wBased};
        send(FOG_PARAMS, Shape::VEC4, params.data(), 1);
        const std::array<float, 4> color = colorOf(state.renderState(GFX_RS_FOGCOLOR));
        // Sent as three components, so the alpha that colorOf puts fourth is not read.
        send(FOG_COLOR, Shape::VEC3, color.data(), 1);
    }
}

// Builds the matrices of a generated vertex stage in array order: world, world-view,
// world-view-projection and, if the program reads it, the normal matrix. Vectors are rows
// multiplied from the left, hence world comes first in the products.
void GlShaderProgram::uploadTransforms(const GfxStateStore& state)
{
    if (slots_[TRANSFORMS].location < 0) {
        return;
    }
    const GfxMatrix world = state.transform(GFX_TS_WORLD);
    const GfxMatrix worldView = gfxMultiply(world, state.transform(GFX_TS_VIEW));
    const GfxMatrix all = gfxMultiply(worldView, state.transform(GFX_TS_PROJECTION));
    // The four matrices go in one upload: each GL call costs the driver
    // more than the values it carries.
    constexpr size_t MATRIX = 16;
    std::array<float, 4 * MATRIX> transforms {};
    std::copy(world.m.begin(), world.m.end(), transforms.begin());
    std::copy(worldView.m.begin(), worldView.m.end(), transforms.begin() + MATRIX);
    std::copy(all.m.begin(), all.m.end(), transforms.begin() + 2 * MATRIX);
    int32_t count = 3;
    if (readsNormalMatrix_) {
        std::array<float, 9> normal3 {};
        // The short way covers the usual world-view matrix. Others take the full inverse, and a
        // matrix without one falls back to identity, so normals pass through unturned instead of
        // becoming garbage.
        if (!affineNormalMatrix(worldView, normal3)) {
            GfxMatrix inverse;
            if (!gfxMatrixInverse(&inverse, nullptr, worldView)) {
                inverse = GfxMatrix::identity();
            }
            const GfxMatrix normal = gfxMatrixTranspose(inverse);
            normal3 = {normal.at(0, 0), normal.at(0, 1), normal.at(0, 2), normal.at(1, 0), normal.at(1, 1),
                normal.at(1, 2), normal.at(2, 0), normal.at(2, 1), normal.at(2, 2)};
        }
        // GL reads both column by column: the 3 x 3's columns fill the
        // first three rows of the fourth matrix's first three columns.
        for (size_t column = 0; column < 3; ++column) {
            for (size_t row = 0; row < 3; ++row) {
                // Column 1, row 2 goes from normal3[5] to transforms[54], which is 48 + 4 + 2. The
                // fourth row and column stay 0.
                transforms[3 * MATRIX + 4 * column + row] = normal3[3 * column + row];
            }
        }
        count = 4;
    }
    send(TRANSFORMS, Shape::MAT4, transforms.data(), count);
}

void GlShaderProgram::uploadTextureMatrices(const GfxStateStore& state)
{
    // All stages go as one array of 16 floats (64 bytes) per matrix, including stages the program
    // does not use, so the stage number is the array index.
    if (slots_[TEXTURE_MATRICES].location >= 0) {
        std::array<float, 16 * GFX_MAX_TEXTURE_STAGES> textures {};
        for (int32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
            const GfxMatrix matrix = state.transform(static_cast<GfxTransformState>(GFX_TS_TEXTURE0 + stage));
            std::memcpy(textures.data() + 16 * stage, matrix.m.data(), 64);
        }
        send(TEXTURE_MATRICES, Shape::MAT4, textures.data(), GFX_MAX_TEXTURE_STAGES);
    }
}

// Sends the material, the ambient light and all light slots. The material's location stands for
// the whole group: a program without it does no lighting, and nothing below is worked out.
void GlShaderProgram::uploadLighting(const GfxStateStore& state)
{
    if (slots_[MATERIAL].location < 0) {
        return; // lighting is off in this program
    }
    const GfxMaterial& material = state.material();
    // The order in the array is diffuse, ambient, specular, emissive, four floats each; the
    // generated vertex stage indexes it by position, so the two must change together.
    std::array<float, 16> colors {};
    putColor(colors.data(), material.diffuse);
    putColor(colors.data() + 4, material.ambient);
    putColor(colors.data() + 8, material.specular);
    putColor(colors.data() + 12, material.emissive);
    send(MATERIAL, Shape::VEC4, colors.data(), 4);
    send(MATERIAL_POWER, Shape::FLOAT, &material.power, 1);
    const std::array<float, 4> ambient = colorOf(state.renderState(GFX_RS_AMBIENT));
    send(GLOBAL_AMBIENT, Shape::VEC4, ambient.data(), 1);

    // Lights are kept in world space and meet the vertices in view space.
    const GfxMatrix view = state.transform(GFX_TS_VIEW);
    constexpr int32_t LIGHTS = GfxStateStore::MAX_LIGHTS;
    // The arrays start at zero and a disabled light is skipped, so its slot is sent as black and
    // wipes what an earlier draw left there. Lights keep their own index and are not packed
    // together.
    std::array<float, 4 * LIGHTS> diffuse {};
    std::array<float, 4 * LIGHTS> specular {};
    std::array<float, 4 * LIGHTS> ambientLight {};
    std::array<float, 4 * LIGHTS> position {};
    std::array<float, 4 * LIGHTS> direction {};
    std::array<float, 4 * LIGHTS> factors {};
    std::array<float, 4 * LIGHTS> cone {};
    for (int32_t i = 0; i < LIGHTS; ++i) {
        if (!state.lightEnabled(i)) {
            continue;
        }
        const GfxLight& light = state.light(i);
        const size_t at = static_cast<size_t>(i) * 4;
        putColor(diffuse.data() + at, light.diffuse);
        putColor(specular.data() + at, light.specular);
        putColor(ambientLight.data() + at, light.ambient);
        const GfxVector3 place = transformPoint(light.position, view);
        position[at] = place.x;
        position[at + 1] = place.y;
        position[at + 2] = place.z;
        // The range rides in the position's fourth component, as the falloff does in the
        // attenuation factors, which saves a uniform for each.
        position[at + 3] = light.range;
        const GfxVector3 way = unit(transformDirection(light.direction, view));
        direction[at] = way.x;
        direction[at + 1] = way.y;
        direction[at + 2] = way.z;
        factors[at] = light.attenuation0;
        factors[at + 1] = light.attenuation1;
        factors[at + 2] = light.attenuation2;
        factors[at + 3] = light.falloff;
        // The cone angles are full angles, so half of each is measured from the axis. Cosines let
        // the shader compare with a dot product: a phi of 60 degrees gives cos 30 = 0.866, and a
        // wider cone gives a smaller number.
        cone[at] = std::cos(light.theta * 0.5f);
        cone[at + 1] = std::cos(light.phi * 0.5f);
    }
    send(LIGHT_DIFFUSE, Shape::VEC4, diffuse.data(), LIGHTS);
    send(LIGHT_SPECULAR, Shape::VEC4, specular.data(), LIGHTS);
    send(LIGHT_AMBIENT, Shape::VEC4, ambientLight.data(), LIGHTS);
    send(LIGHT_POSITION, Shape::VEC4, position.data(), LIGHTS);
    send(LIGHT_DIRECTION, Shape::VEC4, direction.data(), LIGHTS);
    send(LIGHT_FACTORS, Shape::VEC4, factors.data(), LIGHTS);
    send(LIGHT_CONE, Shape::VEC4, cone.data(), LIGHTS);
}

// Sends part of a constant array. Callers must first check partialUploads_, since adding firstSlot
// to the location is right only where the elements' locations are consecutive. No comparison is
// made here: the caller has already found these slots changed.
void GlShaderProgram::sendSlots(Uniform uniform, Shape shape, const void* values, int32_t firstSlot, int32_t count)
{
    Slot& slot = slots_[uniform];
    const size_t words = shape == Shape::INT ? 1 : 4;
    const size_t at = static_cast<size_t>(firstSlot) * words;
    const size_t length = static_cast<size_t>(count) * words;
    // Keeps send's copy true to what the program holds; otherwise a later whole upload could match
    // old values and be skipped. Slot 3 with 2 VEC4 values overwrites 8 words from word 12.
    if (slot.sent.size() >= at + length) {
        std::memcpy(slot.sent.data() + at, values, length * 4);
    }
    const GLint location = slot.location + firstSlot;
    GlCallQueue::forThisThread().uniform(program_, location, count, shape, values);
}

// Sends the constant registers of one translated stage that changed since this program last saw
// them. The revision is per stage and per program, as several programs can read the same
// registers.
void GlShaderProgram::uploadConstants(GfxShaderStage stage, const GfxConstantRegisters& constants)
{
    const auto index = static_cast<size_t>(stage);
    const uint64_t uploaded = constantRevisions_[index];
    if (uploaded == constants.revision(stage)) {
        return;
    }
    // Stored before anything is sent, while `uploaded` keeps the old number: the searches below
    // need it to tell which registers are newer.
    constantRevisions_[index] = constants.revision(stage);
    const GlShaderTranslation& translation = stage == GFX_SHADER_VERTEX ? *vertexTranslation_ : *pixelTranslation_;
    const Uniform floats = stage == GFX_SHADER_VERTEX ? VERTEX_FLOATS : PIXEL_FLOATS;
    const Uniform ints = stage == GFX_SHADER_VERTEX ? VERTEX_INTS : PIXEL_INTS;
    const Uniform bools = stage == GFX_SHADER_VERTEX ? VERTEX_BOOLS : PIXEL_BOOLS;

    // The first upload sends whole arrays; later ones only the span of
    // slots whose registers changed since (a draw that moves one matrix
    // sends that matrix's registers, not the program's whole file).
    const bool whole = uploaded == NEVER_UPLOADED;
    // One path for the three kinds of register. `width` is the number of values per register (4
    // for floats and ints, 1 for bools), and `findChanged` narrows the upload to a span of slots.
    const auto upload = [&](Uniform uniform, Shape shape, const auto& ranges, const auto* file, int32_t registers,
                            const uint64_t* stamps, uint64_t kindChanged, int32_t width, auto& scratch,
                            const auto& findChanged) {
        if (slots_[uniform].location < 0) {
            return;
        }
        // Goes through send so that its copy covers the whole array before the first partial
        // upload writes into it.
        if (whole || !partialUploads_[uniform]) {
            const int32_t slots = GlShaderTranslation::slotsOf(ranges);
            glGatherConstantSlots(slotRegisters_[uniform], file, width, 0, slots, scratch);
            send(uniform, shape, scratch.data(), slots);
            return;
        }
        // The stage's revision moves when a register of any kind changes. If this program is at 7
        // and the ints last changed at 5, there is nothing to look for among the ints.
        if (kindChanged <= uploaded) {
            return;
        }
        int32_t firstSlot = 0;
        int32_t count = 0;
        if (findChanged(uniform, stamps, registers, &firstSlot, &count)) {
            glGatherConstantSlots(slotRegisters_[uniform], file, width, firstSlot, count, scratch);
            sendSlots(uniform, shape, scratch.data(), firstSlot, count);
        }
    };
    const auto anyRegister = [&](Uniform uniform, const uint64_t* stamps, int32_t registers, int32_t* firstSlot,
                                 int32_t* count) {
        return glChangedConstantSlots(slotRegisters_[uniform], stamps, GlRegisterWindow {0, registers}, uploaded,
            activeSlots_[uniform], firstSlot, count);
    };
    // Most draws change a few float registers: the registers' recent writes
    // say which, so the look for changed slots starts from those registers
    // instead of reading every slot's stamp.
    const auto recentFloats = [&](Uniform uniform, const uint64_t* stamps, int32_t registers, int32_t* firstSlot,
                                  int32_t* count) {
        GlChangedSlotSearch search(floatRegisterSlots_[index], stamps, uploaded);
        // A false result means the recorded writes cannot answer for everything since `uploaded`,
        // for example in a program long unused. What the search gathered is then dropped and every
        // register's stamp is looked at.
        if (constants.visitFloatChangesSince(stage, uploaded,
                [&](int32_t first, int32_t end) { search.addRun(first, end); })) {
            return search.result(activeSlots_[uniform], firstSlot, count);
        }
        return anyRegister(uniform, stamps, registers, firstSlot, count);
    };
    upload(floats, Shape::VEC4, translation.floatRanges(), constants.floatData(stage), gfxFloatConstantCount(stage),
        constants.floatStamps(stage), constants.floatChanged(stage), 4, floatScratch_, recentFloats);
    upload(ints, Shape::IVEC4, translation.intRanges(), constants.intData(stage), GFX_INT_CONSTANTS,
        constants.intStamps(stage), constants.intChanged(stage), 4, intScratch_, anyRegister);
    upload(bools, Shape::INT, translation.boolRanges(), constants.boolData(stage), GFX_BOOL_CONSTANTS,
        constants.boolStamps(stage), constants.boolChanged(stage), 1, intScratch_, anyRegister);
}

} // namespace kv::platform
