// The program tables of a shader set: building them from the package in the
// shader core's load passes, making an entry current, and letting go of the
// device shaders or of everything.
#include "render/resource/shader/MultyShader.h"

#include "core/log/Logger.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderProgram.h"

#include <new>

namespace kv {

MultyShader::MultyShader(int32_t sourceId, int32_t vertexSlot, int32_t pixelSlot)
    : sourceId_(sourceId), vertexSlot_(vertexSlot), pixelSlot_(pixelSlot)
{
}

// Defined here, where ShaderProgram is a complete type, because destroying the tables deletes
// their programs. It has no cache to pass on, so release() runs only if deleteAll() was called
// before.
MultyShader::~MultyShader() = default;

bool MultyShader::build(ShaderCore& core)
{
    switch (core.buildMode()) {
    case ShaderCore::BUILD_VERTEX:
        return buildKind(core, true);
    case ShaderCore::BUILD_PIXEL:
        return buildKind(core, false);
    default:
        return true;
    }
}

// The enumeration leaves its current combination in the set's Setup, and createProgram() reads it
// from there, so a build overwrites whatever flags were set. On a failure the programs stored so
// far stay in the table.
bool MultyShader::buildKind(ShaderCore& core, bool vertex)
{
    const ShaderProfileIndices profiles = core.profileIndices();
    for (bool more = vertex ? nextVertexPermutation(true, profiles) : nextPixelPermutation(true, profiles); more;
        more = vertex ? nextVertexPermutation(false, profiles) : nextPixelPermutation(false, profiles)) {
        if (!createProgram(core, vertex)) {
            return false;
        }
    }
    return true;
}

bool MultyShader::createProgram(ShaderCore& core, bool vertex)
{
    const int32_t entry = vertex ? vertexEntryIndex() : pixelEntryIndex();
    std::unique_ptr<ShaderProgram> program;
    try {
        program = std::make_unique<ShaderProgram>();
    } catch (const std::bad_alloc&) {
        return logger().error(vertex ? "Exception: cant create new vertex shader object"
                                     : "Exception: cant create new pixel shader object");
    }
    const std::string name = vertex ? vertexShaderName() : pixelShaderName();
    program->prepare(vertex ? ShaderProgram::KIND_VERTEX : ShaderProgram::KIND_PIXEL, vertex ? vertexSlot_ : pixelSlot_,
        name, 1, core.database());
    // Counted before the load, so a program that fails to load is counted as well.
    core.countProgram();
    // The entry is tested first, so a combination without one is never loaded and cannot be stored
    // under NO_ENTRY.
    if (entry == NO_ENTRY || !program->load(core.loadContext(), false)) {
        if (entry == NO_ENTRY) {
            logger().error("Shader [%s] has no entry in its set", name.c_str());
        }
        // The macros only describe a failed program: spelling them out for
        // each of the package's thousands that load is wasted start-up time.
        setupMacros(core.macros(), core.macroSettings());
        core.macros().log();
        return false;
    }
    (vertex ? vertexPrograms_ : pixelPrograms_)[entry] = std::move(program);
    // An earlier lookup of this entry may have remembered null, or a program the assignment has
    // just replaced and deleted.
    forgetLookups();
    return true;
}

void MultyShader::apply(ShaderCore& core) const
{
    // Both indices come from the Setup as it is now, so the flags must be set before this call.
    core.makeVertexCurrent(currentVertexEntry());
    core.makePixelCurrent(currentPixelEntry());
}

ShaderProgram* MultyShader::lookUp(const ProgramTable& table, int32_t entry, LastLookup& last)
{
    // Misses are remembered too, so asking again for an empty entry also skips the table. NO_ENTRY
    // goes on to the table, where it finds nothing. The const lookups write to `last`, so calls on
    // one set must not overlap between threads.
    if (entry != NO_ENTRY && entry == last.entry) {
        return last.program;
    }
    const auto found = table.find(entry);
    ShaderProgram* program = found != table.end() ? found->second.get() : nullptr;
    last = {entry, program};
    return program;
}

ShaderProgram* MultyShader::vertexProgram(int32_t entry) const { return lookUp(vertexPrograms_, entry, lastVertex_); }

ShaderProgram* MultyShader::pixelProgram(int32_t entry) const { return lookUp(pixelPrograms_, entry, lastPixel_); }

void MultyShader::releaseShaders(DeviceStateCache* cache)
{
    // The program objects stay where they are, so the remembered lookups remain valid.
    for (ProgramTable* table : {&vertexPrograms_, &pixelPrograms_}) {
        for (auto& [entry, program] : *table) {
            program->releaseShader(cache);
        }
    }
}

void MultyShader::deleteAll(DeviceStateCache* cache)
{
    releaseShaders(cache);
    for (ProgramTable* table : {&vertexPrograms_, &pixelPrograms_}) {
        for (auto& [entry, program] : *table) {
            program->release(cache);
        }
        table->clear();
    }
    // The remembered pointers would otherwise refer to programs that clear() has just deleted.
    forgetLookups();
}

} // namespace kv
