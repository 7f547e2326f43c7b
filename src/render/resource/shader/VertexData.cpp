/*
 * Carries values from drawing code to the constants of a program. create picks one class per kind;
 * its setters store a value and mark it dirty, and upload calls the class's send, which writes
 * through a constant sink. Single values are kept and can be sent again, while an array has to be
 * set anew after each upload. The bindings hold bare pointers to the constant table and the
 * globals, so both must stay alive while bindings use them.
 */
#include "render/resource/shader/VertexData.h"

#include "core/log/Logger.h"
#include "render/resource/shader/ShaderGlobals.h"

#include <algorithm>
#include <span>
#include <vector>

namespace kv {

using platform::GfxConstantSink;
using platform::GfxFloatBlock;
using platform::GfxMatrix;

namespace {

using Vector4 = std::array<float, 4>;

// The value results are not reported: a constant the table cannot take
// simply never receives values.
void ignore(bool) {}

} // namespace

VertexData::VertexData(VertexDataSource source) : source_(std::move(source))
{
    // -1 marks a free slot, so readers of registers() have to skip it. The first slot takes the
    // constant's own register.
    registers_.fill(-1);
    registers_[0] = source_.registerIndex;
}

void VertexData::addRegister(int32_t registerIndex)
{
    const auto free = std::find(registers_.begin(), registers_.end(), -1);
    if (free != registers_.end()) {
        *free = registerIndex;
    }
}

void VertexData::upload(GfxConstantSink& sink, bool onlyIfChanged)
{
    // A binding starts clean, so an upload limited to changes sends nothing until something marks
    // it. An unlimited upload repeats a single value already sent, but an array not set since its
    // last upload has a count of 0 and sends nothing.
    if (onlyIfChanged && !dirty_) {
        return;
    }
    send(sink);
    dirty_ = false;
}

GfxFloatBlock VertexData::blockOf(GfxFloatBlock::Setter setter) const
{
    // The vector and matrix kinds call this while constructing their members, which works because
    // the base part, and source_ with it, is built first. A null table is accepted here, though
    // table() needs a real one.
    return source_.constants != nullptr ? GfxFloatBlock::of(*source_.constants, source_.handle, setter)
                                        : GfxFloatBlock();
}

bool VertexData::acceptIndex(int32_t index, int32_t capacity)
{
    // The capacity is the storage limit of the array kind, not the constant's element count: a
    // four-element vector array still accepts index 31 and refuses 32.
    if (index >= 0 && index < capacity) {
        return true;
    }
    // One flag serves the whole binding: after the first bad index, later ones are dropped without
    // a message, so a mistake repeated at every draw does not flood the log.
    if (!indexLogged_) {
        indexLogged_ = true;
        logger().error("Shader variable [%s]: element %i is outside its %i elements; ignored", source_.name.c_str(),
            index, capacity);
    }
    return false;
}

// Keeps one float and takes the first component from each vector-style setter: setValues(2, 5, 6,
// 7) stores 2.
class VertexDataScalar final : public VertexData {
public:
    using VertexData::VertexData;
    VertexDataKind kind() const override { return VERTEX_DATA_SCALAR; }
    void setVector3(const float* p) override { store(p[0]); }
    void setValues(float a, float, float, float) override { store(a); }
    void setVector4(const float* p) override { store(p[0]); }
    void setXYZ(const float* p) override { store(p[0]); }

private:
    void store(float value)
    {
        if (!dirty() && value == value_) {
            return;
        }
        value_ = value;
        markDirty();
    }
    void send(GfxConstantSink& sink) override { ignore(table().setFloat(sink, handle(), value_)); }

    float value_ = 0.0f;
};

class VertexDataVector final : public VertexData {
public:
    explicit VertexDataVector(VertexDataSource source)
        : VertexData(std::move(source)), block_(blockOf(GfxFloatBlock::SETTER_VECTOR))
    {
    }
    VertexDataKind kind() const override { return VERTEX_DATA_VECTOR; }
    void setVector3(const float* p) override
    {
        if (!dirty() && p[0] == value_[0] && p[1] == value_[1] && p[2] == value_[2]) {
            return;
        }
        value_ = {p[0], p[1], p[2], 1.0f};
        markDirty();
    }
    void setValues(float a, float b, float c, float d) override { store({a, b, c, d}); }
    void setVector4(const float* p) override { store({p[0], p[1], p[2], p[3]}); }
    // Reuses the w last stored, so the result depends on earlier calls: after setValues(1, 2, 3,
    // 0.5), setting (4, 5, 6) gives (4, 5, 6, 0.5).
    void setXYZ(const float* p) override { store({p[0], p[1], p[2], value_[3]}); }

private:
    void store(const Vector4& value)
    {
        if (!dirty() && value == value_) {
            return;
        }
        value_ = value;
        markDirty();
    }
    void send(GfxConstantSink& sink) override
    {
        if (block_.usable()) {
            block_.write(sink, value_.data());
        } else {
            ignore(table().setVector(sink, handle(), value_.data()));
        }
    }

    Vector4 value_ {};
    GfxFloatBlock block_;
};

// Stores the matrix as given or computed and never transposes it itself; transposed_ merely
// selects which of the two blocks, or which table setter, sends it.
class VertexDataMatrix final : public VertexData {
public:
    explicit VertexDataMatrix(VertexDataSource source)
        : VertexData(std::move(source)), block_(blockOf(GfxFloatBlock::SETTER_MATRIX)),
          transposedBlock_(blockOf(GfxFloatBlock::SETTER_MATRIX_TRANSPOSE))
    {
    }
    VertexDataKind kind() const override { return VERTEX_DATA_MATRIX; }
    void setMatrix(const GfxMatrix& matrix, int32_t mode) override
    {
        transposed_ = false;
        switch (mode) {
        case MATRIX_PLAIN:
            store(matrix);
            break;
        case MATRIX_TRANSPOSED:
            store(matrix);
            transposed_ = true;
            break;
        case MATRIX_VIEW_PROJECTION:
            // The product uses the globals of this moment. A later change of view or projection
            // reaches the constant only through another setter call.
            store(platform::gfxMultiply(platform::gfxMultiply(matrix, globals().view), globals().projection));
            break;
        case MATRIX_VIEW:
            store(platform::gfxMultiply(matrix, globals().view));
            break;
        default:
            break;
        }
    }
    void setFromGlobals(int32_t which) override
    {
        transposed_ = false;
        switch (which) {
        case GLOBAL_VIEW:
            store(globals().view);
            break;
        case GLOBAL_VIEW_INVERSE:
            store(globals().viewInverse);
            break;
        case GLOBAL_VIEW_PROJECTION:
            store(globals().viewProjection);
            break;
        default:
            break;
        }
    }

private:
    void store(const GfxMatrix& value)
    {
        if (!dirty() && value == value_) {
            return;
        }
        value_ = value;
        markDirty();
    }
    void send(GfxConstantSink& sink) override
    {
        const GfxFloatBlock& block = transposed_ ? transposedBlock_ : block_;
        if (block.usable()) {
            block.write(sink, value_.m.data());
        } else {
            ignore(transposed_ ? table().setMatrixTranspose(sink, handle(), value_.m.data())
                               : table().setMatrix(sink, handle(), value_.m.data()));
        }
    }

    GfxMatrix value_;
    bool transposed_ = false;
    GfxFloatBlock block_;
    GfxFloatBlock transposedBlock_;
};

// The arrays keep storage for as many elements as have been reached (zeroed
// when reached), up to their capacity; the count of elements to send starts
// at the constant's element count and returns to 0 after each upload.
template <typename Element, int32_t Capacity>
class VertexDataArray : public VertexData {
public:
    explicit VertexDataArray(VertexDataSource source) : VertexData(std::move(source))
    {
        // Until the first upload the count covers the whole constant, up to Capacity, so elements
        // never set go out as zeros. With 10 elements, setting index 2 alone sends 10. After that
        // upload the count is 0, and setting index 2 again sends 3, of which 0 and 1 keep their
        // earlier values.
        count_ = std::min(elements(), Capacity);
    }

protected:
    void storeAt(const Element& value, int32_t index)
    {
        if (!acceptIndex(index, Capacity)) {
            return;
        }
        reach(index + 1);
        // Taken after reach, since growing the vector may move its elements.
        Element& slot = values_[static_cast<size_t>(index)];
        // An index beyond the count marks the array dirty even if the value is the same: an upload
        // has set the count to 0, and the element would not be sent otherwise.
        if (index + 1 > count_) {
            count_ = index + 1;
        } else if (!dirty() && slot == value) {
            return;
        }
        slot = value;
        markDirty();
    }
    // The elements to send, or none; the count returns to 0.
    std::span<const Element> takeElements()
    {
        const int32_t count = count_;
        count_ = 0;
        // Before the first upload the count may exceed the stored elements, so storage is brought
        // up to it before the span is made. The span holds until the storage next grows.
        reach(count);
        return {values_.data(), static_cast<size_t>(count)};
    }

private:
    void reach(int32_t size)
    {
        if (static_cast<size_t>(size) > values_.size()) {
            values_.resize(static_cast<size_t>(size), Element {});
        }
    }

    std::vector<Element> values_;
    int32_t count_ = 0;
};

inline constexpr int32_t SCALAR_ARRAY_CAPACITY = 32;
inline constexpr int32_t VECTOR_ARRAY_CAPACITY = 32;
inline constexpr int32_t MATRIX_ARRAY_CAPACITY = 300;

class VertexDataScalarArray final : public VertexDataArray<float, SCALAR_ARRAY_CAPACITY> {
public:
    using VertexDataArray::VertexDataArray;
    VertexDataKind kind() const override { return VERTEX_DATA_SCALAR_ARRAY; }
    void setAt(float value, int32_t index) override { storeAt(value, index); }

private:
    void send(GfxConstantSink& sink) override
    {
        const std::span<const float> values = takeElements();
        if (!values.empty()) {
            ignore(table().setFloatArray(sink, handle(), values));
        }
    }
};

class VertexDataVectorArray final : public VertexDataArray<Vector4, VECTOR_ARRAY_CAPACITY> {
public:
    using VertexDataArray::VertexDataArray;
    VertexDataKind kind() const override { return VERTEX_DATA_VECTOR_ARRAY; }
    void setVectorAt(const float* p, int32_t index) override { storeAt({p[0], p[1], p[2], 1.0f}, index); }

private:
    void send(GfxConstantSink& sink) override
    {
        const std::span<const Vector4> values = takeElements();
        if (!values.empty()) {
            // The vectors lie one after another, so the address of the first float stands for the
            // whole array; the count is in vectors, not floats.
            ignore(table().setVectorArray(sink, handle(), values.data()->data(),
                static_cast<int32_t>(values.size())));
        }
    }
};

class VertexDataMatrixArray final : public VertexDataArray<GfxMatrix, MATRIX_ARRAY_CAPACITY> {
public:
    using VertexDataArray::VertexDataArray;
    VertexDataKind kind() const override { return VERTEX_DATA_MATRIX_ARRAY; }
    void setMatrixAt(const GfxMatrix& matrix, int32_t index) override { storeAt(matrix, index); }

private:
    void send(GfxConstantSink& sink) override
    {
        const std::span<const GfxMatrix> values = takeElements();
        if (!values.empty()) {
            ignore(table().setMatrixArray(sink, handle(), values.data()->m.data(),
                static_cast<int32_t>(values.size())));
        }
    }
};

// Exists for its registers: the setters stay the empty ones of the base, and an upload does no
// more than clear the mark.
class VertexDataSampler final : public VertexData {
public:
    using VertexData::VertexData;
    VertexDataKind kind() const override { return VERTEX_DATA_SAMPLER; }

private:
    void send(GfxConstantSink&) override {}
};

// Goes by the kind alone and does not look at the element count, so the caller must pass an array
// kind for an array constant. A number that is no kind gives null.
std::unique_ptr<VertexData> VertexData::create(VertexDataKind kind, VertexDataSource source)
{
    switch (kind) {
    case VERTEX_DATA_SCALAR:
        return std::make_unique<VertexDataScalar>(std::move(source));
    case VERTEX_DATA_SCALAR_ARRAY:
        return std::make_unique<VertexDataScalarArray>(std::move(source));
    case VERTEX_DATA_VECTOR:
        return std::make_unique<VertexDataVector>(std::move(source));
    case VERTEX_DATA_VECTOR_ARRAY:
        return std::make_unique<VertexDataVectorArray>(std::move(source));
    case VERTEX_DATA_MATRIX:
        return std::make_unique<VertexDataMatrix>(std::move(source));
    case VERTEX_DATA_MATRIX_ARRAY:
        return std::make_unique<VertexDataMatrixArray>(std::move(source));
    case VERTEX_DATA_SAMPLER:
        return std::make_unique<VertexDataSampler>(std::move(source));
    }
    return nullptr;
}

} // namespace kv
