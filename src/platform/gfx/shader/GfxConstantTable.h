// The constant table a compiled program carries in its 'CTAB' comment block:
// the name, register set, first register, register count, class, type, shape
// and members of every constant the program reads, and the setters that turn
// engine values into register contents.
//
// The setters pack exactly so, because the renderer's bindings and the
// packaged programs' register use rely on it: a matrix of the column class is written one
// column per register (so SetMatrix stores the transpose of the row-vector
// matrix the engine holds), only the registers the table gives a constant
// are written (a float4x3 bone array takes three per element, and elements
// past the constant's register count are dropped), the unused components of
// a float register become 0 and those of an int register (0, 0, 1, 0), and a
// value is converted to the constant's declared type before it becomes a
// register value. Default values in the table are not applied.
//
// The table is outside input: offsets, counts, shapes and nesting are
// checked when it is read, and a table that fails a check is refused whole
// with a logged error.
#pragma once

#include "platform/gfx/shader/GfxConstantSink.h"
#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::platform {

struct GfxConstantDesc {
    std::string name;
    GfxRegisterSet registerSet = GFX_REGISTER_FLOAT4;
    int32_t registerIndex = 0;
    int32_t registerCount = 0;
    GfxParameterClass parameterClass = GFX_CLASS_SCALAR;
    GfxParameterType type = GFX_TYPE_FLOAT;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t elements = 0;
    int32_t structMembers = 0;
    int32_t bytes = 0; // 4 * elements * rows * columns
};

// Names a constant, a struct member or an array element of one table; the
// default handle names nothing.
class GfxConstantHandle {
public:
    GfxConstantHandle() = default;
    explicit GfxConstantHandle(int32_t node) : node_(node) {}
    explicit operator bool() const { return node_ >= 0; }
    int32_t node() const { return node_; }
    bool operator==(const GfxConstantHandle&) const = default;

private:
    int32_t node_ = -1;
};

class GfxConstantTable {
public:
    // Tables with more constants, members and elements than this together
    // are refused: no program the renderer uses comes near it.
    static constexpr int32_t MAX_NODES = 16384;
    static constexpr int32_t MAX_DEPTH = 8;
    // Values (components) one constant may hold, all elements together; far
    // above any register file, and small enough that sizes stay in int32.
    static constexpr int64_t MAX_VALUES = 65536;
    static constexpr uint32_t CTAB_CODE = 0x42415443; // 'CTAB'

    // Reads the table of a compiled program. Null, with a logged error naming
    // `program`, when the program is not valid bytecode or its table is
    // missing or malformed.
    static std::unique_ptr<GfxConstantTable> read(std::span<const uint8_t> bytecode, std::string_view program);

    GfxShaderStage stage() const { return stage_; }
    uint32_t version() const { return version_; }
    const std::string& creator() const { return creator_; }
    int32_t constantCount() const { return topCount_; }

    // Top-level constant `index` (parent none) or member `index` of a struct.
    GfxConstantHandle constant(GfxConstantHandle parent, int32_t index) const;
    // "name", "name[2]", "name.member" and their combinations, searched among
    // the top-level constants (parent none) or a struct's members.
    GfxConstantHandle constantByName(GfxConstantHandle parent, std::string_view name) const;
    // Element `index` of an array; a constant that is no array is its own
    // element 0.
    GfxConstantHandle constantElement(GfxConstantHandle handle, int32_t index) const;
    // Null for a handle that names nothing in this table.
    const GfxConstantDesc* desc(GfxConstantHandle handle) const;
    // The sampler register of a sampler constant; -1 otherwise.
    int32_t samplerIndex(GfxConstantHandle handle) const;

    // Each setter answers false for a handle that names nothing and for a
    // sampler; a value that does not fit the constant's class is ignored,
    // so a binding for a constant a program variant compiled out costs
    // nothing.
    [[nodiscard]] bool setBool(GfxConstantSink& sink, GfxConstantHandle handle, bool value) const;
    [[nodiscard]]
    bool setBoolArray(GfxConstantSink& sink, GfxConstantHandle handle, std::span<const int32_t> values) const;
    [[nodiscard]] bool setInt(GfxConstantSink& sink, GfxConstantHandle handle, int32_t value) const;
    [[nodiscard]]
    bool setIntArray(GfxConstantSink& sink, GfxConstantHandle handle, std::span<const int32_t> values) const;
    [[nodiscard]] bool setFloat(GfxConstantSink& sink, GfxConstantHandle handle, float value) const;
    [[nodiscard]]
    bool setFloatArray(GfxConstantSink& sink, GfxConstantHandle handle, std::span<const float> values) const;
    // Four floats per vector.
    [[nodiscard]] bool setVector(GfxConstantSink& sink, GfxConstantHandle handle, const float* vector) const;
    [[nodiscard]]
    bool setVectorArray(GfxConstantSink& sink, GfxConstantHandle handle, const float* vectors, int32_t count) const;
    // Sixteen floats per matrix, row-major, row vectors (p * M).
    [[nodiscard]] bool setMatrix(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrix) const;
    [[nodiscard]]
    bool setMatrixArray(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrices, int32_t count) const;
    [[nodiscard]] bool setMatrixTranspose(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrix) const;
    [[nodiscard]] bool setMatrixTransposeArray(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrices,
                      int32_t count) const;

    struct Node {
        GfxConstantDesc desc;
        int32_t firstChild = -1; // elements of an array, else members of a struct
        int32_t childCount = 0;
    };
    const std::vector<Node>& nodes() const { return nodes_; }

private:
    class Reader;

    GfxConstantTable() = default;
    GfxConstantHandle findChild(int32_t first, int32_t count, std::string_view name) const;
    GfxConstantHandle resolvePath(GfxConstantHandle start, std::string_view rest) const;

    GfxShaderStage stage_ = GFX_SHADER_VERTEX;
    uint32_t version_ = 0;
    std::string creator_;
    int32_t topCount_ = 0;
    std::vector<Node> nodes_;
};

} // namespace kv::platform
