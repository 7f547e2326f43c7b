/*
 * Turns the "//!" comment lines of a shader assembly source into GfxShaderDeclaration records.
 * parse splits the source into lines and hands the rest of each marked line to parseLine, which
 * reads it left to right through one Tokens cursor: a type or struct body, a name with an optional
 * array size, a colon, a register and an optional register count. The helpers advance that shared
 * cursor, so the order of the calls is the grammar. The first step to fail writes a short reason
 * and returns false, and parse puts the line number in front of it.
 */
#include "platform/gfx/shader/GfxShaderDeclarations.h"

#include <cctype>
#include <charconv>

namespace kv::platform {

namespace {

// Identifiers, numbers and single punctuation characters of one line.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // Returns a view into the line, so the line's text must outlive the token; an empty view means
    // the end. Letters, digits and underscores run together, which makes "c12[3]" four tokens
    // (c12, [, 3, ]) and leaves float4x3 as one word for parseValueType to split.
    std::string_view next()
    {
        skipSpace();
        if (position_ >= text_.size()) {
            return {};
        }
        const size_t start = position_;
        if (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_') {
            while (position_ < text_.size()
                && (std::isalnum(static_cast<unsigned char>(text_[position_])) || text_[position_] == '_')) {
                ++position_;
            }
        } else {
            ++position_;
        }
        return text_.substr(start, position_ - start);
    }

    std::string_view peek()
    {
        const size_t saved = position_;
        const std::string_view token = next();
        position_ = saved;
        return token;
    }

    // Consumes the token only on a match, so an optional part can be tried and, if absent, left
    // for the next reader.
    bool accept(std::string_view expected)
    {
        if (peek() != expected) {
            return false;
        }
        next();
        return true;
    }

private:
    void skipSpace()
    {
        while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) {
            ++position_;
        }
    }

    std::string_view text_;
    size_t position_ = 0;
};

// The text has to be a decimal number from end to end: the pointer check turns down "4x", and a
// value too large for int32_t comes back as an error code.
bool number(std::string_view text, int32_t* value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool dimension(std::string_view text, int32_t* value)
{
    return number(text, value) && *value >= 1 && *value <= 4;
}

// Returns false so that a caller can write `check || fail(...)` and set the message only when the
// check did not hold.
bool fail(std::string* error, std::string_view what)
{
    *error = std::string(what);
    return false;
}

// float, float3, float4x3, int2, bool, sampler2D...; `rowMajor` picks the
// class of a matrix.
bool parseValueType(std::string_view word, bool rowMajor, GfxShaderDeclaredType* type, std::string* error)
{
    struct Sampler {
        std::string_view name;
        GfxParameterType type;
    };
    static constexpr Sampler SAMPLERS[] = {
        {"sampler", GFX_TYPE_SAMPLER},
        {"sampler1D", GFX_TYPE_SAMPLER1D},
        {"sampler2D", GFX_TYPE_SAMPLER2D},
        {"sampler3D", GFX_TYPE_SAMPLER3D},
        {"samplerCUBE", GFX_TYPE_SAMPLERCUBE},
    };
    // Sampler names match as whole words; sampler4D gets past this loop and the next one and ends
    // as an unknown type.
    for (const Sampler& sampler : SAMPLERS) {
        if (word == sampler.name) {
            *type = GfxShaderDeclaredType {GFX_CLASS_OBJECT, sampler.type, 1, 1, 1};
            return true;
        }
    }
    struct Base {
        std::string_view name;
        GfxParameterType type;
    };
    static constexpr Base BASES[] = {{"float", GFX_TYPE_FLOAT}, {"int", GFX_TYPE_INT}, {"bool", GFX_TYPE_BOOL}};
    // The base name is a prefix and what remains is the shape: float4x3 leaves "4x3", split at the
    // x into 4 rows and 3 columns.
    for (const Base& base : BASES) {
        if (!word.starts_with(base.name)) {
            continue;
        }
        const std::string_view shape = word.substr(base.name.size());
        type->type = base.type;
        // Holds until parseName, which runs after the type is read, stores the array size in the
        // same field.
        type->elements = 1;
        if (shape.empty()) {
            type->parameterClass = GFX_CLASS_SCALAR;
            type->rows = 1;
            type->columns = 1;
            return true;
        }
        const size_t cross = shape.find('x');
        if (cross == std::string_view::npos) {
            type->parameterClass = GFX_CLASS_VECTOR;
            type->rows = 1;
            return dimension(shape, &type->columns) || fail(error, "a vector size is not 1 to 4");
        }
        type->parameterClass = rowMajor ? GFX_CLASS_MATRIX_ROWS : GFX_CLASS_MATRIX_COLUMNS;
        return (dimension(shape.substr(0, cross), &type->rows) && dimension(shape.substr(cross + 1), &type->columns))
            || fail(error, "a matrix size is not 1 to 4 by 1 to 4");
    }
    return fail(error, "unknown type");
}

// Without either word the order is by columns. The word is accepted in front of any type, but
// parseValueType uses it only for matrices.
bool parseMajor(Tokens& tokens, bool* rowMajor)
{
    if (tokens.accept("row_major")) {
        *rowMajor = true;
        return true;
    }
    tokens.accept("column_major");
    *rowMajor = false;
    return true;
}

bool isIdentifier(std::string_view word)
{
    return !word.empty() && (std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_');
}

// name or name[N]
bool parseName(Tokens& tokens, std::string* name, int32_t* elements, std::string* error)
{
    const std::string_view word = tokens.next();
    if (!isIdentifier(word)) {
        return fail(error, "a name is missing");
    }
    *name = std::string(word);
    *elements = 1;
    // A plain name and name[1] both give 1 element, so they cannot be told apart later.
    if (tokens.accept("[")) {
        if (!number(tokens.next(), elements) || *elements < 1 || *elements > 65535 || !tokens.accept("]")) {
            return fail(error, "an array size is not 1 to 65535 in brackets");
        }
    }
    return true;
}

// The caller has already consumed the word struct and reads the name after the closing brace.
// parseValueType does not know the word struct, which is what limits nesting to one level.
bool parseMembers(Tokens& tokens, GfxShaderDeclaration* declaration, std::string* error)
{
    if (!tokens.accept("{")) {
        return fail(error, "a struct has no '{'");
    }
    int32_t values = 0;
    while (!tokens.accept("}")) {
        // Tested before the member is read, so that a line ending early reports the missing brace
        // and not an unknown type.
        if (tokens.peek().empty()) {
            return fail(error, "a struct has no '}'");
        }
        bool rowMajor = false;
        parseMajor(tokens, &rowMajor);
        GfxShaderDeclaredMember member;
        if (!parseValueType(tokens.next(), rowMajor, &member.type, error)
            || !parseName(tokens, &member.name, &member.type.elements, error)) {
            return false;
        }
        if (member.type.parameterClass == GFX_CLASS_OBJECT) {
            return fail(error, "a struct holds a sampler");
        }
        if (!tokens.accept(";")) {
            return fail(error, "a struct member has no ';'");
        }
        // Counts components, not registers: float4 color and float weight give 4 + 1 = 5, and a
        // float2 member with [3] adds 1 * 2 * 3 = 6.
        values += member.type.rows * member.type.columns * member.type.elements;
        declaration->members.push_back(std::move(member));
    }
    if (declaration->members.empty()) {
        return fail(error, "a struct has no members");
    }
    // The struct is described as one row whose columns are the component total.
    declaration->type = GfxShaderDeclaredType {GFX_CLASS_STRUCT, GFX_TYPE_VOID, 1, values, 1};
    return true;
}

// Registers for a single element; callers multiply by the array size. A bool register holds one
// component, so a float4 there takes 4. Int and float registers hold a whole row or column:
// float4x3 takes 4 as row_major and 3 as column_major, and a lone scalar still takes 1.
int32_t leafRegisters(const GfxShaderDeclaredType& type, GfxRegisterSet set)
{
    switch (set) {
    case GFX_REGISTER_BOOL:
        return type.rows * type.columns;
    case GFX_REGISTER_SAMPLER:
        return 1;
    default:
        switch (type.parameterClass) {
        case GFX_CLASS_MATRIX_ROWS: return type.rows;
        case GFX_CLASS_MATRIX_COLUMNS: return type.columns;
        default: return 1;
        }
    }
}

} // namespace

int32_t GfxShaderDeclarations::registersFor(const GfxShaderDeclaration& declaration)
{
    // Member array sizes multiply inside the sum, the struct's own size outside it: light[2] with
    // a float4 and a float takes (1 + 1) * 2 = 4 float registers.
    int32_t perElement = 0;
    if (declaration.type.parameterClass == GFX_CLASS_STRUCT) {
        for (const GfxShaderDeclaredMember& member : declaration.members) {
            perElement += leafRegisters(member.type, declaration.registerSet) * member.type.elements;
        }
    } else {
        perElement = leafRegisters(declaration.type, declaration.registerSet);
    }
    return perElement * declaration.type.elements;
}

bool GfxShaderDeclarations::parseLine(std::string_view line, GfxShaderDeclaration* declaration, std::string* error)
{
    Tokens tokens(line);
    *declaration = GfxShaderDeclaration {};
    bool rowMajor = false;
    // A word read here reaches only a plain type; struct members each read their own in
    // parseMembers.
    parseMajor(tokens, &rowMajor);
    if (tokens.accept("struct")) {
        if (!parseMembers(tokens, declaration, error)) {
            return false;
        }
    } else if (!parseValueType(tokens.next(), rowMajor, &declaration->type, error)) {
        return false;
    }
    // Has to follow the type, because both branches above set elements to 1 and would overwrite an
    // array size read earlier.
    if (!parseName(tokens, &declaration->name, &declaration->type.elements, error)) {
        return false;
    }
    if (!tokens.accept(":")) {
        return fail(error, "the register is missing (': c0')");
    }
    const std::string_view slot = tokens.next();
    static constexpr std::string_view LETTERS = "bics"; // in register set order
    // The letter's position is the enum value: c is at 2, GFX_REGISTER_FLOAT4. An empty slot
    // becomes npos, and that is tested first below because substr(1) throws on an empty view.
    const size_t set = slot.empty() ? std::string_view::npos : LETTERS.find(slot[0]);
    if (set == std::string_view::npos || !number(slot.substr(1), &declaration->registerIndex)
        || declaration->registerIndex < 0 || declaration->registerIndex > 65535) {
        return fail(error, "a register is not b, i, c or s with a number");
    }
    declaration->registerSet = static_cast<GfxRegisterSet>(set);
    // Refuses a mismatch in either direction: a float4 in s0 as well as a sampler2D in c0.
    if ((declaration->registerSet == GFX_REGISTER_SAMPLER) != (declaration->type.parameterClass == GFX_CLASS_OBJECT)) {
        return fail(error, "samplers and only samplers take s registers");
    }
    // registersFor reads the register set, so that must be stored first. The result is a default:
    // a float4x4 gets 4, and a written c12[3] replaces it with 3.
    declaration->registerCount = registersFor(*declaration);
    if (tokens.accept("[")) {
        if (!number(tokens.next(), &declaration->registerCount) || declaration->registerCount < 0
            || declaration->registerCount > 65535 || !tokens.accept("]")) {
            return fail(error, "a register count is not 0 to 65535 in brackets");
        }
    }
    // The tokenizer skips trailing whitespace, a carriage return included, but a closing semicolon
    // counts as text and fails the line.
    if (!tokens.peek().empty()) {
        return fail(error, "unexpected text after the register");
    }
    return true;
}

// On failure the declarations of earlier lines stay in the list. `error` is written only then, so
// it means nothing after a true result.
bool GfxShaderDeclarations::parse(std::string_view source, std::vector<GfxShaderDeclaration>* declarations,
    std::string* error)
{
    declarations->clear();
    int32_t lineNumber = 0;
    while (!source.empty()) {
        // Skipped lines count too, so the number in a message is the position in the source,
        // starting at 1.
        ++lineNumber;
        const size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // On a last line without a newline, `line` already holds the whole rest, and emptying
        // `source` ends the loop.
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) {
            line.remove_prefix(1);
        }
        // Indentation before the prefix has been removed, but a prefix that follows other text on
        // its line is not recognised.
        if (!line.starts_with(PREFIX)) {
            continue;
        }
        GfxShaderDeclaration declaration;
        std::string what;
        if (!parseLine(line.substr(PREFIX.size()), &declaration, &what)) {
            *error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        }
        declarations->push_back(std::move(declaration));
    }
    return true;
}

} // namespace kv::platform
