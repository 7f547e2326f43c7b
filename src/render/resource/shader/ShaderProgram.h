// One program of the shader core: its compiled body from the shader package,
// the body's constant table, one binding per shader variable the program
// reads, and the device shader made from the body at the first draw that
// needs it. Flags say how far it got: available (the database gives its slot
// a source), bound (handed to the state cache since it became current),
// loaded (body and bindings present) and created (the device shader exists).
//
// The body is a view into the loaded package, which it keeps alive. The
// start loads every program of the package, while a game draws with a few
// hundred: the constant table and the bindings are read from the body when
// the program is first asked for a binding or committed, not at its load.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Container;
class DeviceStateCache;
class ShaderDatabase;
struct ShaderGlobals;

// What a program's load reads: the package, the profile names of the pass
// (empty: the pass builds no name of that kind), the variable table, the
// globals its bindings read and the running count of loaded programs.
struct ShaderLoadContext {
    Container* package = nullptr;
    std::string_view vertexProfile;
    std::string_view pixelProfile;
    const ShaderVariableTable* variables = nullptr;
    const ShaderGlobals* globals = nullptr;
    int32_t programCount = 0;
};

class ShaderProgram {
public:
    static constexpr uint32_t FLAG_AVAILABLE = 0x1;
    static constexpr uint32_t FLAG_BOUND = 0x2;
    static constexpr uint32_t FLAG_LOADED = 0x4;
    static constexpr uint32_t FLAG_CREATED = 0x8;

    static constexpr int32_t KIND_VERTEX = 0;
    static constexpr int32_t KIND_PIXEL = 1;
    static constexpr int32_t KIND_UNPREPARED = 3;
    static constexpr size_t NAME_LIMIT = 255;

    ShaderProgram() = default;
    ~ShaderProgram() { release(nullptr); }
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Kind, slot and sequence; the name given (cut to 255 characters) or,
    // when empty, the database's name of the slot; the slot's source.
    void prepare(int32_t kind, int32_t slot, std::string_view name, int32_t sequence, const ShaderDatabase& database);
    // Body, constant table and bindings from the package. Without force a
    // program whose slot has no source succeeds without looking.
    [[nodiscard]] bool load(const ShaderLoadContext& context, bool force);
    // The device shader from the body; false (logged when the device refuses
    // it) leaves the program unloaded until it is loaded again.
    [[nodiscard]] bool create(platform::GfxDevice* device);
    // The device shader let go; a state cache that holds it as pending gets none.
    void releaseShader(DeviceStateCache* cache);
    void releaseBindings();
    // Everything: shader, bindings, table and body.
    void release(DeviceStateCache* cache);

    // The per-draw step: when loaded and its shader exists or can be made,
    // its bindings are uploaded (all of them when it is not yet bound or the
    // cache no longer holds its shader, else the changed ones) and then its
    // shader handed to the cache. False when it cannot draw.
    [[nodiscard]] bool commit(platform::GfxConstantSink& sink, DeviceStateCache& cache);

    // Becoming current: the next commit hands the shader over and uploads all.
    void clearBound() { flags_ &= ~FLAG_BOUND; }

    // The binding of a shader variable, or null when the program reads none.
    VertexData* binding(int32_t variable) const
    {
        if (variable < 0 || variable >= ShaderVariableTable::COUNT) {
            return nullptr;
        }
        readBindings();
        return bindings_ ? (*bindings_)[static_cast<size_t>(variable)].get() : nullptr;
    }

    uint32_t flags() const { return flags_; }
    bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
    int32_t kind() const { return kind_; }
    int32_t slot() const { return slot_; }
    int32_t sequence() const { return sequence_; }
    int32_t sourceId() const { return sourceId_; }
    const std::string& name() const { return name_; }
    std::span<const uint8_t> body() const { return body_.bytes; }
    const platform::GfxConstantTable* constants() const
    {
        readBindings();
        return constants_.get();
    }
    // "vertex", "pixel" or "unknown".
    const char* kindName() const;

private:
    void buildBindings(const ShaderVariableTable& variables, const ShaderGlobals& globals) const;
    // Builds the bindings a load left for the first use.
    void readBindings() const
    {
        if (pendingVariables_ != nullptr) {
            const ShaderVariableTable* variables = pendingVariables_;
            pendingVariables_ = nullptr;
            buildBindings(*variables, *pendingGlobals_);
        }
    }

    using Bindings = std::array<std::unique_ptr<VertexData>, ShaderVariableTable::COUNT>;
    // Read at the first use (see readBindings), hence mutable; none until
    // then, as most programs of the package never draw.
    mutable std::unique_ptr<Bindings> bindings_;
    // The bindings there are, in variable order: what a commit walks.
    mutable std::vector<VertexData*> present_;
    mutable std::unique_ptr<platform::GfxConstantTable> constants_;
    // Set by a load until the bindings are built.
    mutable const ShaderVariableTable* pendingVariables_ = nullptr;
    const ShaderGlobals* pendingGlobals_ = nullptr;
    uint32_t flags_ = 0;
    int32_t kind_ = KIND_UNPREPARED;
    int32_t slot_ = 0;
    int32_t sequence_ = 0;
    int32_t sourceId_ = -1;
    std::unique_ptr<platform::GfxVertexShader> vertexShader_;
    std::unique_ptr<platform::GfxPixelShader> pixelShader_;
    ContainerBlob body_;
    std::string name_;
};

} // namespace kv
