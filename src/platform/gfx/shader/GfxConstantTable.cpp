/*
 * Reads the constant table embedded in a compiled shader into a flat list of nodes that handles
 * index. read() finds the table's comment block, checks the header and lets Reader build each
 * constant's subtree: top-level constants come first in the list, and the children of one node lie
 * side by side further on. Lookups by index, name or path walk these nodes and give an empty
 * handle when nothing fits. The setters check handle and input, then leave conversion and register
 * writes to a GfxConstantPacker made for that one call.
 */
#include "platform/gfx/shader/GfxConstantTable.h"

#include "platform/gfx/shader/GfxConstantPacker.h"
#include "platform/gfx/shader/GfxShaderBytecode.h"
#include "platform/log/LogSink.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kv::platform {

namespace {

// Record sizes of the table's layout, little-endian throughout.
constexpr uint32_t HEADER_SIZE = 28;        // size, creator, version, count, info, flags, target
// A 4-byte name offset, four 2-byte fields and two more 4-byte offsets make 20 bytes. The default
// value's offset is not read here.
constexpr uint32_t CONSTANT_INFO_SIZE = 20; // name, set, index, count, reserved, type, default
constexpr uint32_t TYPE_INFO_SIZE = 16;     // class, type, rows, columns, elements, members, member info
constexpr uint32_t MEMBER_INFO_SIZE = 8;    // name, type

// Relies on the enum's order: scalar, vector and both matrix classes must be numbered up to
// GFX_CLASS_MATRIX_COLUMNS, with object and struct after them.
bool isNumericClass(uint16_t parameterClass)
{
    return parameterClass <= GFX_CLASS_MATRIX_COLUMNS;
}

} // namespace

// Walks the table bytes once, building the node tree; the first failed check
// ends the walk with its message.
class GfxConstantTable::Reader {
public:
    // Keeps a reference to the node list and views of the bytes and program name, so all three
    // must outlive the reader.
    Reader(std::span<const uint8_t> bytes, std::vector<Node>& nodes, std::string_view program)
        : bytes_(bytes), nodes_(nodes), program_(program)
    {
    }

    bool fail(const char* what) const
    {
        // A string_view need not end in a null character, which %s requires, hence the copy.
        const std::string name(program_);
        // The logger's result is passed on so that a failed check can end in `return fail(...)`;
        // read() ignores it and returns null itself.
        return logError("Shader [%s]: bad constant table: %s", name.c_str(), what);
    }

    bool fits(uint64_t offset, uint64_t length) const
    {
        // Subtracts instead of adding, so a huge offset cannot wrap past the check. In a table of
        // 100 bytes, offset 90 with length 16 fails because only 10 bytes are left.
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    uint32_t u32(uint32_t offset) const
    {
        // Does no bounds check: the caller must have passed the surrounding record through fits()
        // first. The copy is needed because offsets in the table may be unaligned.
        uint32_t value = 0;
        std::memcpy(&value, bytes_.data() + offset, 4);
        return value;
    }

    uint16_t u16(uint32_t offset) const
    {
        uint16_t value = 0;
        std::memcpy(&value, bytes_.data() + offset, 2);
        return value;
    }

    bool text(uint32_t offset, std::string* out) const
    {
        // Name offsets come straight from records and are covered by no earlier fits(), so the
        // check is made here.
        if (offset >= bytes_.size()) {
            return fail("a name lies outside the table");
        }
        const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
        const size_t limit = bytes_.size() - offset;
        const size_t length = strnlen(begin, limit);
        // strnlen returning the whole limit means that no null character was found before the
        // table's end.
        if (length == limit) {
            return fail("a name is not terminated");
        }
        out->assign(begin, length);
        return true;
    }

    // Fills node `index` from the type record at `typeOffset`; registers
    // start at `first` and end before `limit`.
    bool parseType(int32_t index, uint32_t typeOffset, bool isElement, int32_t first, int32_t limit,
        GfxRegisterSet set, uint32_t nameOffset, int32_t depth)
    {
        // Also ends the recursion when a struct's member points back at the struct's own type
        // record.
        if (depth > MAX_DEPTH) {
            return fail("types nest too deeply");
        }
        if (!fits(typeOffset, TYPE_INFO_SIZE)) {
            return fail("a type record lies outside the table");
        }
        const uint16_t parameterClass = u16(typeOffset);
        const uint16_t type = u16(typeOffset + 2);
        const uint16_t rows = u16(typeOffset + 4);
        const uint16_t columns = u16(typeOffset + 6);
        const uint16_t elements = u16(typeOffset + 8);
        const uint16_t members = u16(typeOffset + 10);
        const uint32_t memberOffset = u32(typeOffset + 12);
        if (parameterClass > GFX_CLASS_STRUCT) {
            return fail("unknown constant class");
        }
        if (isNumericClass(parameterClass) && (rows < 1 || rows > 4 || columns < 1 || columns > 4)) {
            return fail("a scalar, vector or matrix is not 1 to 4 rows by 1 to 4 columns");
        }
        if (parameterClass == GFX_CLASS_OBJECT && (rows != 1 || columns != 1)) {
            return fail("a sampler or texture is not 1 row by 1 column");
        }
        // Struct shapes are not limited to 4 by 4, so the products are taken
        // wide and bounded before anything sizes from them.
        const int64_t valuesEach = int64_t {rows} * columns;
        if (parameterClass == GFX_CLASS_STRUCT && valuesEach == 0) {
            return fail("a structure holds no values");
        }
        // An element is parsed from the same record as its array, so the record's element count
        // must not be applied to it again. A count of 0 is taken as one value here.
        const int64_t valueCount = valuesEach * (isElement ? 1 : std::max<int64_t>(elements, 1));
        if (valueCount > MAX_VALUES) {
            return fail("a constant holds too many values");
        }

        // Built in a local and moved into the node at the end, because parsing children can grow
        // nodes_ and would leave a reference into it dangling.
        GfxConstantDesc desc;
        if (!text(nameOffset, &desc.name)) {
            return false;
        }
        desc.registerSet = set;
        desc.registerIndex = first;
        desc.parameterClass = static_cast<GfxParameterClass>(parameterClass);
        desc.type = static_cast<GfxParameterType>(type);
        desc.rows = rows;
        desc.columns = columns;
        desc.elements = isElement ? 1 : elements;
        desc.structMembers = members;
        desc.bytes = static_cast<int32_t>(4 * int64_t {desc.elements} * valuesEach);

        int32_t childCount = 0;
        bool membersFollow = false;
        // An array gets one child per element, parsed again from the same record with isElement
        // set; an element that is a struct then gets the members as its own children. An array of
        // 3 structs with 2 scalar members adds 3 + 3 * 2 = 9 nodes.
        if (elements > 1 && !isElement) {
            childCount = elements;
        } else if (parameterClass == GFX_CLASS_STRUCT && members > 0) {
            if (!fits(memberOffset, uint64_t {members} * MEMBER_INFO_SIZE)) {
                return fail("struct members lie outside the table");
            }
            childCount = members;
            membersFollow = true;
        }

        int32_t size = 0;
        if (childCount > 0) {
            // read() keeps the list within MAX_NODES from the start, so the difference is never
            // negative. Checking before the resize bounds the memory a table can ask for.
            if (childCount > MAX_NODES - static_cast<int32_t>(nodes_.size())) {
                return fail("too many constants, members and elements");
            }
            // The whole block of children is reserved before any child is parsed, so siblings stay
            // adjacent and firstChild + i finds them, while grandchildren are added behind.
            const auto firstChild = static_cast<int32_t>(nodes_.size());
            nodes_.resize(nodes_.size() + static_cast<size_t>(childCount));
            nodes_[static_cast<size_t>(index)].firstChild = firstChild;
            nodes_[static_cast<size_t>(index)].childCount = childCount;
            for (int32_t i = 0; i < childCount; ++i) {
                // Used for struct members only, whose records were checked above; for array
                // elements the value is computed but not read.
                const uint32_t member = memberOffset + static_cast<uint32_t>(i) * MEMBER_INFO_SIZE;
                const bool ok = membersFollow
                    ? parseType(firstChild + i, u32(member + 4), false, first + size, limit, set, u32(member),
                          depth + 1)
                    : parseType(firstChild + i, typeOffset, true, first + size, limit, set, nameOffset, depth + 1);
                if (!ok) {
                    return false;
                }
                // Each child starts where the one before it ended. The count added is already
                // clipped to the limit, so once the registers run out the remaining children get
                // none.
                size += nodes_[static_cast<size_t>(firstChild + i)].desc.registerCount;
            }
        } else {
            size = leafRegisters(set, parameterClass, rows, columns);
        }
        // Clips to the registers the table declares for the constant, as it may give fewer than
        // the type needs. Two 4-register matrices in 6 registers get 4 and 2, and the array gets
        // 6.
        desc.registerCount = std::clamp(limit - first, 0, size);
        nodes_[static_cast<size_t>(index)].desc = std::move(desc);
        return true;
    }

    // Registers one value of a class takes in a register set: one per
    // component for bools, one per row or column of four components for
    // float and int registers, one sampler register.
    static int32_t leafRegisters(GfxRegisterSet set, uint16_t parameterClass, int32_t rows, int32_t columns)
    {
        // A matrix of 4 rows and 3 columns takes 4 float registers when stored by rows, 3 when
        // stored by columns, and 12 bool registers.
        switch (set) {
        case GFX_REGISTER_BOOL:
            return rows * columns;
        case GFX_REGISTER_INT4:
        case GFX_REGISTER_FLOAT4:
            switch (parameterClass) {
            case GFX_CLASS_VECTOR: return 1;
            case GFX_CLASS_MATRIX_ROWS: return rows;
            case GFX_CLASS_MATRIX_COLUMNS: return columns;
            default: return rows * columns;
            }
        case GFX_REGISTER_SAMPLER:
            return 1;
        }
        return 0;
    }

private:
    std::span<const uint8_t> bytes_;
    std::vector<Node>& nodes_;
    std::string_view program_;
};

// Returns null after logging the reason on any failure; a partly built table is freed with its
// unique_ptr and never handed out.
std::unique_ptr<GfxConstantTable> GfxConstantTable::read(std::span<const uint8_t> bytecode, std::string_view program)
{
    const std::string programName(program);
    const GfxShaderBytecode code(bytecode);
    if (!code.valid()) {
        logError("Shader [%s]: not a compiled vertex or pixel program", programName.c_str());
        return nullptr;
    }
    std::span<const uint8_t> bytes;
    switch (code.findComment(CTAB_CODE, &bytes)) {
    case GfxShaderBytecode::Comment::FOUND:
        break;
    case GfxShaderBytecode::Comment::MISSING:
        logError("Shader [%s]: no constant table", programName.c_str());
        return nullptr;
    case GfxShaderBytecode::Comment::MALFORMED:
        logError("Shader [%s]: a comment block runs past the end of the program", programName.c_str());
        return nullptr;
    }

    std::unique_ptr<GfxConstantTable> table(new GfxConstantTable());
    Reader reader(bytes, table->nodes_, program);
    // The size test must come first, since u32() reads without a check.
    if (!reader.fits(0, HEADER_SIZE) || reader.u32(0) != HEADER_SIZE) {
        reader.fail("wrong header size");
        return nullptr;
    }
    const uint32_t creator = reader.u32(4);
    const uint32_t count = reader.u32(12);
    const uint32_t infoOffset = reader.u32(16);
    // Offset 0 means that no creator is named; any other offset must lead to a valid string.
    if (creator != 0 && !reader.text(creator, &table->creator_)) {
        return nullptr;
    }
    // Tested before the node list is sized from it; it also makes the cast to int32_t below
    // lossless.
    if (count > static_cast<uint32_t>(MAX_NODES)) {
        reader.fail("too many constants, members and elements");
        return nullptr;
    }
    if (!reader.fits(infoOffset, uint64_t {count} * CONSTANT_INFO_SIZE)) {
        reader.fail("constant records lie outside the table");
        return nullptr;
    }
    table->stage_ = code.stage();
    table->version_ = reader.u32(8);
    table->topCount_ = static_cast<int32_t>(count);
    // Top-level constants take nodes 0 to count - 1, so a top-level index is its node index.
    // constant() and constantByName() depend on this.
    table->nodes_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t info = infoOffset + i * CONSTANT_INFO_SIZE;
        const uint16_t set = reader.u16(info + 4);
        const int32_t first = reader.u16(info + 6);
        const int32_t registers = reader.u16(info + 8);
        if (set > GFX_REGISTER_SAMPLER) {
            reader.fail("unknown register set");
            return nullptr;
        }
        const auto registerSet = static_cast<GfxRegisterSet>(set);
        // Both values are 16-bit in the table, so first + registers cannot overflow.
        if (!reader.parseType(static_cast<int32_t>(i), reader.u32(info + 12), false, first, first + registers,
                registerSet, reader.u32(info), 0)) {
            return nullptr;
        }
        // Int registers count as the table says at the top level only.
        if (registerSet == GFX_REGISTER_INT4) {
            // Replaces the clipped count: an int scalar declared with 3 registers was given 1 by
            // parseType() and becomes 3 here. Its children, if it has any, keep their clipped
            // counts.
            table->nodes_[i].desc.registerCount = registers;
        }
    }
    return table;
}

GfxConstantHandle GfxConstantTable::constant(GfxConstantHandle parent, int32_t index) const
{
    // An empty parent stands for the table itself.
    if (!parent) {
        return index >= 0 && index < topCount_ ? GfxConstantHandle(index) : GfxConstantHandle();
    }
    const GfxConstantDesc* parentDesc = desc(parent);
    // Members can be reached only through a single struct. For an array of structs the caller has
    // to pick an element first, since the array's children are elements, not members.
    if (parentDesc == nullptr || parentDesc->parameterClass != GFX_CLASS_STRUCT || parentDesc->elements > 1) {
        return {};
    }
    const Node& node = nodes_[static_cast<size_t>(parent.node())];
    return index >= 0 && index < node.childCount ? GfxConstantHandle(node.firstChild + index) : GfxConstantHandle();
}

GfxConstantHandle GfxConstantTable::findChild(int32_t first, int32_t count, std::string_view name) const
{
    // Linear search in table order, so the first of equal names wins.
    for (int32_t i = 0; i < count; ++i) {
        if (nodes_[static_cast<size_t>(first + i)].desc.name == name) {
            return GfxConstantHandle(first + i);
        }
    }
    return {};
}

GfxConstantHandle GfxConstantTable::constantByName(GfxConstantHandle parent, std::string_view name) const
{
    // Splits the path at its first bracket or dot: "lights[1].color" gives the head "lights" and
    // leaves "[1].color" to resolvePath(). A path starting with either character has an empty head
    // and finds nothing.
    const size_t length = name.find_first_of("[.");
    const std::string_view head = name.substr(0, length);
    if (head.empty()) {
        return {};
    }
    GfxConstantHandle found;
    if (!parent) {
        found = findChild(0, topCount_, head);
    } else if (constant(parent, 0)) {
        const Node& node = nodes_[static_cast<size_t>(parent.node())];
        found = findChild(node.firstChild, node.childCount, head);
    }
    if (!found || length == std::string_view::npos) {
        return found;
    }
    return resolvePath(found, name.substr(length));
}

GfxConstantHandle GfxConstantTable::resolvePath(GfxConstantHandle start, std::string_view rest) const
{
    GfxConstantHandle current = start;
    // The test of current matters beyond ending the loop: an empty handle passed to
    // constantByName() would mean the top level, so a failed index followed by ".color" could find
    // an unrelated constant. "[1].color" first moves to element 1, then looks up "color" among its
    // members.
    while (!rest.empty() && current) {
        if (rest.front() == '.') {
            // The two methods call each other, but each round passes on a shorter text, so the
            // recursion ends. A trailing dot leaves an empty name and finds nothing.
            return constantByName(current, rest.substr(1));
        }
        if (rest.front() != '[') {
            return {};
        }
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            return {};
        }
        int32_t element = -1;
        const char* digits = rest.data() + 1;
        const auto parsed = std::from_chars(digits, rest.data() + close, element);
        // The number must fill the brackets exactly: "[]" gives a parse error and "[1x]" stops
        // before the bracket. "[-1]" parses, but constantElement() refuses it.
        if (parsed.ec != std::errc() || parsed.ptr != rest.data() + close) {
            return {};
        }
        current = constantElement(current, element);
        rest = rest.substr(close + 1);
    }
    return current;
}

GfxConstantHandle GfxConstantTable::constantElement(GfxConstantHandle handle, int32_t index) const
{
    const GfxConstantDesc* handleDesc = desc(handle);
    if (handleDesc == nullptr || index < 0 || index >= std::max(handleDesc->elements, 1)) {
        return {};
    }
    // A constant that is not an array acts as an array of one: index 0 gives the constant itself,
    // and higher indices were refused above.
    if (handleDesc->elements <= 1) {
        return handle;
    }
    return GfxConstantHandle(nodes_[static_cast<size_t>(handle.node())].firstChild + index);
}

const GfxConstantDesc* GfxConstantTable::desc(GfxConstantHandle handle) const
{
    // Null for an empty handle or a node past the end of this table. The setters rely on this
    // check, because the packer indexes the node list without one.
    if (!handle || handle.node() >= static_cast<int32_t>(nodes_.size())) {
        return nullptr;
    }
    return &nodes_[static_cast<size_t>(handle.node())].desc;
}

int32_t GfxConstantTable::samplerIndex(GfxConstantHandle handle) const
{
    const GfxConstantDesc* handleDesc = desc(handle);
    // Gives -1 for constants in other register sets as well as for handles that lead nowhere.
    return handleDesc != nullptr && handleDesc->registerSet == GFX_REGISTER_SAMPLER ? handleDesc->registerIndex : -1;
}

bool GfxConstantTable::setBool(GfxConstantSink& sink, GfxConstantHandle handle, bool value) const
{
    // The packer reads input as 32-bit values, so the bool is widened first; passing its address
    // directly would read past it.
    const int32_t raw = value ? 1 : 0;
    return desc(handle) != nullptr && GfxConstantPacker(*this, sink).setScalar(handle.node(), &raw, GFX_TYPE_BOOL);
}

bool GfxConstantTable::setBoolArray(GfxConstantSink& sink, GfxConstantHandle handle,
    std::span<const int32_t> values) const
{
    return desc(handle) != nullptr
        && GfxConstantPacker(*this, sink).setScalarArray(handle.node(), values.data(), values.size(), GFX_TYPE_BOOL);
}

bool GfxConstantTable::setInt(GfxConstantSink& sink, GfxConstantHandle handle, int32_t value) const
{
    return desc(handle) != nullptr && GfxConstantPacker(*this, sink).setScalar(handle.node(), &value, GFX_TYPE_INT);
}

bool GfxConstantTable::setIntArray(GfxConstantSink& sink, GfxConstantHandle handle,
    std::span<const int32_t> values) const
{
    // The span's length goes along as the input count, which bounds what the packer reads.
    return desc(handle) != nullptr
        && GfxConstantPacker(*this, sink).setScalarArray(handle.node(), values.data(), values.size(), GFX_TYPE_INT);
}

bool GfxConstantTable::setFloat(GfxConstantSink& sink, GfxConstantHandle handle, float value) const
{
    return desc(handle) != nullptr && GfxConstantPacker(*this, sink).setScalar(handle.node(), &value, GFX_TYPE_FLOAT);
}

bool GfxConstantTable::setFloatArray(GfxConstantSink& sink, GfxConstantHandle handle,
    std::span<const float> values) const
{
    return desc(handle) != nullptr
        && GfxConstantPacker(*this, sink).setScalarArray(handle.node(), values.data(), values.size(), GFX_TYPE_FLOAT);
}

bool GfxConstantTable::setVector(GfxConstantSink& sink, GfxConstantHandle handle, const float* vector) const
{
    // The final true marks a single vector, which the packer keeps away from matrices;
    // setVectorArray() passes false even for a count of 1.
    return desc(handle) != nullptr && vector != nullptr
        && GfxConstantPacker(*this, sink).setVectorArray(handle.node(), vector, 1, true);
}

bool GfxConstantTable::setVectorArray(GfxConstantSink& sink, GfxConstantHandle handle, const float* vectors,
    int32_t count) const
{
    // The sign is tested before the cast, as -1 would turn into 4294967295 vectors. A null pointer
    // is accepted only with a count of 0.
    return desc(handle) != nullptr && count >= 0 && (vectors != nullptr || count == 0)
        && GfxConstantPacker(*this, sink).setVectorArray(handle.node(), vectors, static_cast<uint32_t>(count), false);
}

bool GfxConstantTable::setMatrix(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrix) const
{
    // Goes through the array form with a count of 1, so a null matrix is refused there.
    return setMatrixArray(sink, handle, matrix, 1);
}

bool GfxConstantTable::setMatrixArray(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrices,
    int32_t count) const
{
    return desc(handle) != nullptr && count >= 0 && (matrices != nullptr || count == 0)
        && GfxConstantPacker(*this, sink).setMatrixArray(handle.node(), matrices, static_cast<uint32_t>(count), false);
}

bool GfxConstantTable::setMatrixTranspose(GfxConstantSink& sink, GfxConstantHandle handle, const float* matrix) const
{
    return setMatrixTransposeArray(sink, handle, matrix, 1);
}

bool GfxConstantTable::setMatrixTransposeArray(GfxConstantSink& sink, GfxConstantHandle handle,
    const float* matrices, int32_t count) const
{
    // Differs from setMatrixArray() only in the last argument, which makes the packer write each
    // matrix transposed.
    return desc(handle) != nullptr && count >= 0 && (matrices != nullptr || count == 0)
        && GfxConstantPacker(*this, sink).setMatrixArray(handle.node(), matrices, static_cast<uint32_t>(count), true);
}

} // namespace kv::platform
