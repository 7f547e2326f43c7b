// The programs of one GL context. Translated shaders are held by serial and
// compiled for GL at their first draw; generated fixed-function stages are
// compiled once per key; and every combination a draw asks for (vertex
// shader or fixed-function key, pixel shader or fixed-function key) is
// linked at its first use and kept. A combination that fails to compile or
// link is remembered as failed, logged once, and answers null.
#pragma once

#include "platform/gfx/gl/GlApi.h"
#include "platform/gfx/gl/GlFixedFunctionKey.h"
#include "platform/gfx/gl/GlShaderProgram.h"
#include "platform/gfx/gl/GlShaderTranslation.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kv::platform {

class GlProgramCache {
public:
    GlProgramCache();
    // Deletes every GL object; the context must be current.
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    void addShader(uint64_t serial, std::unique_ptr<GlShaderTranslation> translation);
    // Forgets the shader, its compiled stage and every program linked with it.
    void removeShader(uint64_t serial);
    bool hasShader(uint64_t serial) const { return shaders_.count(serial) != 0; }

    // A serial of 0 asks for the fixed-function stage of the key given.
    GlShaderProgram* program(uint64_t vertexSerial, const GlFixedVertexKey& vertexKey, uint64_t pixelSerial,
        const GlFixedPixelKey& pixelKey);

    // Linked (or failed) combinations held, and links tried so far.
    int32_t programCount() const { return static_cast<int32_t>(programs_.size()); }
    int32_t linkCount() const { return linkCount_; }

private:
    struct ProgramKey {
        uint64_t vertexSerial;
        uint64_t pixelSerial;
        GlFixedVertexKey vertexKey;
        GlFixedPixelKey pixelKey;
    };
    struct KeyHash {
        template <typename Key>
        size_t operator()(const Key& key) const { return static_cast<size_t>(glKeyHash(key)); }
    };
    struct KeyEqual {
        template <typename Key>
        bool operator()(const Key& a, const Key& b) const { return glKeyEqual(a, b); }
    };
    struct TranslatedShader {
        std::unique_ptr<GlShaderTranslation> translation;
        GLuint shader = 0;
        bool failed = false;
    };

    GlShaderProgram* link(const ProgramKey& key);
    GlShaderProgram::Stage translatedStage(uint64_t serial);
    template <typename Key, typename Map, typename Generate>
    static GLuint generatedStage(Map& stages, const Key& key, GLenum type, const char* what,
        const Generate& generate);
    GLuint fixedVertexStage(const GlFixedVertexKey& key);
    GLuint fixedPixelStage(const GlFixedPixelKey& key);

    std::unordered_map<uint64_t, TranslatedShader> shaders_;
    std::unordered_map<GlFixedVertexKey, GLuint, KeyHash, KeyEqual> fixedVertex_;
    std::unordered_map<GlFixedPixelKey, GLuint, KeyHash, KeyEqual> fixedPixel_;
    std::unordered_map<ProgramKey, std::unique_ptr<GlShaderProgram>, KeyHash, KeyEqual> programs_;
    int32_t linkCount_ = 0;
};

} // namespace kv::platform
