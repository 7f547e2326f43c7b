/*
 * Resolves a pair of vertex and pixel stages into a linked GL program, compiling and linking on
 * first request. program() reduces the request to a ProgramKey and looks it up; on a miss link()
 * fetches both stages, from translatedStage() for a nonzero serial or from the fixed-function maps
 * for 0, and stores the outcome even when it is null. Shaders, fixed stages and programs live in
 * separate maps, so one compiled stage can serve many programs. Programs are dropped before the
 * stages they came from, both in removeShader() and in the destructor.
 */
#include "platform/gfx/gl/GlProgramCache.h"

#include "platform/gfx/gl/GlFixedPixelSource.h"
#include "platform/gfx/gl/GlFixedVertexSource.h"
#include "platform/gfx/gl/GlProgramEpilogue.h"
#include "platform/log/LogSink.h"

#include <cstring>

namespace kv::platform {

namespace {

// 0, with the compiler's message logged, when the source does not compile.
GLuint compileStage(GLenum type, const std::string& source, const char* what)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[2048] = {};
        // A longer message is cut to fit with its terminator, and the zeroed buffer is still a
        // valid string if nothing is written.
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        logError("Can't compile %s: %s", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Shared by both fixed-function maps. The source text is generated only on a miss, and a stored 0
// is returned like any other value, which link() takes as a failed stage.
template <typename Key, typename Map, typename Generate>
GLuint GlProgramCache::generatedStage(Map& stages, const Key& key, GLenum type, const char* what,
    const Generate& generate)
{
    const auto found = stages.find(key);
    if (found != stages.end()) {
        return found->second;
    }
    // A stage that fails to compile is kept as 0, so it is not compiled again.
    const GLuint shader = compileStage(type, generate(key), what);
    stages[key] = shader;
    return shader;
}

GlProgramCache::GlProgramCache() = default;

GlProgramCache::~GlProgramCache()
{
    programs_.clear();
    for (auto& entry : shaders_) {
        // Entries still at 0, never compiled or failed, need no check: glDeleteShader ignores 0.
        glDeleteShader(entry.second.shader);
    }
    for (auto& entry : fixedVertex_) {
        glDeleteShader(entry.second);
    }
    for (auto& entry : fixedPixel_) {
        glDeleteShader(entry.second);
    }
}

void GlProgramCache::addShader(uint64_t serial, std::unique_ptr<GlShaderTranslation> translation)
{
    // Adding a serial again discards its old stage and programs, so the new entry starts with
    // shader 0 and failed false and is compiled at its next use.
    removeShader(serial);
    shaders_[serial].translation = std::move(translation);
}

void GlProgramCache::removeShader(uint64_t serial)
{
    const auto found = shaders_.find(serial);
    if (found == shaders_.end()) {
        return;
    }
    for (auto program = programs_.begin(); program != programs_.end();) {
        if (program->first.vertexSerial == serial || program->first.pixelSerial == serial) {
            // erase() returns the next iterator because the erased one is no longer valid, hence
            // the increment only in the other branch.
            program = programs_.erase(program);
        } else {
            ++program;
        }
    }
    glDeleteShader(found->second.shader);
    shaders_.erase(found);
}

GlShaderProgram* GlProgramCache::program(uint64_t vertexSerial, const GlFixedVertexKey& vertexKey,
    uint64_t pixelSerial, const GlFixedPixelKey& pixelKey)
{
    ProgramKey key;
    // Clears padding along with the members, so equal requests give keys that are equal byte for
    // byte.
    std::memset(&key, 0, sizeof(key));
    key.vertexSerial = vertexSerial;
    key.pixelSerial = pixelSerial;
    // A fixed-function key counts only when its serial is 0. Two draws with vertex serial 7 and
    // different vertex keys therefore share one program instead of linking twice.
    if (vertexSerial == 0) {
        key.vertexKey = vertexKey;
    }
    if (pixelSerial == 0) {
        key.pixelKey = pixelKey;
    }
    const auto found = programs_.find(key);
    if (found != programs_.end()) {
        return found->second.get();
    }
    return link(key);
}

GlShaderProgram* GlProgramCache::link(const ProgramKey& key)
{
    // Counts attempts, including those that stop at a failed stage before GL links anything.
    ++linkCount_;
    GlShaderProgram::Stage vertex;
    GlShaderProgram::Stage pixel;
    std::vector<GlShaderProgram::Input> inputs;
    if (key.vertexSerial != 0) {
        vertex = translatedStage(key.vertexSerial);
        if (vertex.translation != nullptr) {
            for (const GlShaderTranslation::Input& input : vertex.translation->inputs()) {
                inputs.push_back({input.name, input.usage, input.usageIndex});
            }
        }
    } else {
        vertex.shader = fixedVertexStage(key.vertexKey);
        for (const GlFixedVertexSource::Input& input : GlFixedVertexSource::inputs(key.vertexKey)) {
            inputs.push_back({input.name, input.usage, input.usageIndex});
        }
    }
    pixel = key.pixelSerial != 0 ? translatedStage(key.pixelSerial) : GlShaderProgram::Stage {fixedPixelStage(key.pixelKey), nullptr};

    std::unique_ptr<GlShaderProgram> linked;
    // compileStage() has logged its own failures, so only an error of the link itself is reported
    // here.
    if (vertex.shader != 0 && pixel.shader != 0) {
        std::string error;
        linked = GlShaderProgram::link(vertex, pixel, inputs, &error);
        if (!linked) {
            logError("Can't link shader program: %s", error.c_str());
        }
    }
    // Taken before the move. The map owns the program through a unique_ptr, so this address
    // survives rehashing and stays good until removeShader() or the destructor erases the entry.
    GlShaderProgram* const result = linked.get();
    programs_[key] = std::move(linked);
    return result;
}

GlShaderProgram::Stage GlProgramCache::translatedStage(uint64_t serial)
{
    const auto found = shaders_.find(serial);
    if (found == shaders_.end()) {
        return {};
    }
    TranslatedShader& entry = found->second;
    // Shader 0 alone means not compiled yet; failed tells that apart from a compile that was tried
    // and went wrong.
    if (entry.shader == 0 && !entry.failed) {
        const GlShaderTranslation& translation = *entry.translation;
        const bool vertex = translation.stage() == GFX_SHADER_VERTEX;
        // The appended main calls the translated entry function and then the epilogue. Whether the
        // pixel output is gl_FragData or gl_FragColor is found by searching the translated text
        // for the name.
        const std::string source = translation.source()
            + (vertex ? GlProgramEpilogue::translatedVertexMain()
                      : GlProgramEpilogue::translatedPixelMain(translation.source().find("gl_FragData") != std::string::npos));
        entry.shader = compileStage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source,
            vertex ? "translated vertex shader" : "translated pixel shader");
        entry.failed = entry.shader == 0;
    }
    return {entry.shader, entry.translation.get()};
}

GLuint GlProgramCache::fixedVertexStage(const GlFixedVertexKey& key)
{
    return generatedStage(fixedVertex_, key, GL_VERTEX_SHADER, "fixed-function vertex stage",
        [](const GlFixedVertexKey& stageKey) { return GlFixedVertexSource::generate(stageKey); });
}

GLuint GlProgramCache::fixedPixelStage(const GlFixedPixelKey& key)
{
    return generatedStage(fixedPixel_, key, GL_FRAGMENT_SHADER, "fixed-function pixel stage",
        [](const GlFixedPixelKey& stageKey) { return GlFixedPixelSource::generate(stageKey); });
}

} // namespace kv::platform
