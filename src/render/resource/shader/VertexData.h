// One constant binding of a program: a shader variable the program reads,
// the registers it occupies, the value last set and a dirty mark. Setters
// compare first and mark only a change; an upload writes the value through
// the program's constant table (a plain float vector or matrix through the
// register run the table's setter was found to write) and clears the mark.
// Arrays are sent once per setting: their count returns to 0 after an
// upload. Samplers carry no value, only the sampler registers textures are
// bound to.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/shader/GfxConstantTable.h"
#include "platform/gfx/shader/GfxFloatBlock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

struct ShaderGlobals;

enum VertexDataKind : int32_t {
    VERTEX_DATA_SCALAR = 1,
    VERTEX_DATA_SCALAR_ARRAY = 2,
    VERTEX_DATA_VECTOR = 3,
    VERTEX_DATA_VECTOR_ARRAY = 4,
    VERTEX_DATA_MATRIX = 5,
    VERTEX_DATA_MATRIX_ARRAY = 6,
    VERTEX_DATA_SAMPLER = 7,
};

// setMatrix modes.
enum VertexDataMatrixMode : int32_t {
    MATRIX_PLAIN = 0,
    MATRIX_TRANSPOSED = 1,
    MATRIX_VIEW_PROJECTION = 2,
    MATRIX_VIEW = 6,
};

// setFromGlobals sources.
enum VertexDataGlobal : int32_t {
    GLOBAL_VIEW = 3,
    GLOBAL_VIEW_INVERSE = 4,
    GLOBAL_VIEW_PROJECTION = 5,
};

// Where a binding comes from: its program's table and the constant in it.
struct VertexDataSource {
    const ShaderGlobals* globals = nullptr;
    const platform::GfxConstantTable* constants = nullptr;
    platform::GfxConstantHandle handle;
    std::string name; // lower-cased, for messages
    int32_t elements = 1;
    int32_t registerIndex = 0;
};

class VertexData {
public:
    static constexpr int32_t REGISTER_COUNT = 8;

    virtual ~VertexData() = default;
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // A binding of `kind` for a constant; elements above 1 make arrays of
    // scalars, vectors and matrices.
    static std::unique_ptr<VertexData> create(VertexDataKind kind, VertexDataSource source);

    // ---- setters; each binding kind overrides the ones that suit it, the
    // others do nothing
    // (p[0], p[1], p[2], 1)
    virtual void setVector3(const float*) {}
    virtual void setValues(float, float, float, float) {}
    virtual void setVector4(const float*) {}
    // (p[0], p[1], p[2]) with w kept.
    virtual void setXYZ(const float*) {}
    // Element `index` = (p[0], p[1], p[2], 1).
    virtual void setVectorAt(const float*, int32_t) {}
    virtual void setMatrix(const platform::GfxMatrix&, int32_t) {}
    virtual void setMatrixAt(const platform::GfxMatrix&, int32_t) {}
    virtual void setFromGlobals(int32_t) {}
    virtual void setAt(float, int32_t) {}

    // Writes the value into `sink`; nothing when `onlyIfChanged` holds and
    // nothing changed. The dirty mark is cleared.
    void upload(platform::GfxConstantSink& sink, bool onlyIfChanged);

    // Another constant of the same name: its register joins the list (the
    // eighth and later are dropped).
    void addRegister(int32_t registerIndex);

    // The value taken as sent, or as changed, without setting it.
    void clearDirty() { dirty_ = false; }
    void markDirty() { dirty_ = true; }

    virtual VertexDataKind kind() const = 0;
    const std::array<int32_t, REGISTER_COUNT>& registers() const { return registers_; }
    int32_t elements() const { return source_.elements; }
    bool dirty() const { return dirty_; }
    const std::string& name() const { return source_.name; }

    // Bindings are made through create; the kinds inherit this.
    explicit VertexData(VertexDataSource source);

protected:
    // Sends the value; the mark is handled by upload.
    virtual void send(platform::GfxConstantSink& sink) = 0;
    // An array index outside the storage: ignored, and logged once.
    bool acceptIndex(int32_t index, int32_t capacity);
    // What `setter` of the table writes for this constant, worked out once:
    // a usable block sends the value without the table's walk.
    platform::GfxFloatBlock blockOf(platform::GfxFloatBlock::Setter setter) const;

    const platform::GfxConstantTable& table() const { return *source_.constants; }
    platform::GfxConstantHandle handle() const { return source_.handle; }
    const ShaderGlobals& globals() const { return *source_.globals; }

private:
    VertexDataSource source_;
    std::array<int32_t, REGISTER_COUNT> registers_;
    bool dirty_ = false;
    bool indexLogged_ = false;
};

} // namespace kv
