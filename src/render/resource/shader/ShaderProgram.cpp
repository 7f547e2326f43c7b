/*
 * Takes a shader program from its package entry to a draw. prepare fixes its identity, load
 * attaches the compiled body, and commit does the remaining work on demand: it makes the device
 * shader, builds the bindings from the body's constant table, uploads constants and hands the
 * shader to the state cache. The flags record this progress and decide which steps a commit still
 * has to do. The variable table and globals given to load are kept by pointer, so they must stay
 * alive while the program uses them.
 */
#include "render/resource/shader/ShaderProgram.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxResult.h"
#include "render/resource/shader/Container.h"
#include "render/resource/shader/ShaderDatabase.h"
#include "render/device/state/DeviceStateCache.h"

#include <algorithm>
#include <cctype>

namespace kv {

using namespace platform;

// Sets the identity only: a body or device shader already held is left alone, and of the flags
// only FLAG_AVAILABLE changes. That flag follows the slot's source, where NO_SOURCE (-1) fails the
// test for zero or above.
void ShaderProgram::prepare(int32_t kind, int32_t slot, std::string_view name, int32_t sequence,
    const ShaderDatabase& database)
{
    kind_ = kind;
    slot_ = slot;
    sequence_ = sequence;
    const bool vertex = kind == KIND_VERTEX;
    if (name.empty()) {
        name = vertex ? database.vertexName(slot) : database.pixelName(slot);
    }
    name_ = std::string(name.substr(0, NAME_LIMIT));
    sourceId_ = vertex ? database.vertexSource(slot) : database.pixelSource(slot);
    if (sourceId_ >= 0) {
        flags_ |= FLAG_AVAILABLE;
    } else {
        flags_ &= ~FLAG_AVAILABLE;
    }
}

const char* ShaderProgram::kindName() const
{
    switch (kind_) {
    case KIND_VERTEX:
        return "vertex";
    case KIND_PIXEL:
        return "pixel";
    default:
        return "unknown";
    }
}

// True does not always mean that a body is present: an unavailable program that is not forced
// succeeds without FLAG_LOADED, and a later commit returns false for it.
bool ShaderProgram::load(const ShaderLoadContext& context, bool force)
{
    if (!hasFlag(FLAG_AVAILABLE) && !force) {
        return true;
    }
    // A reload first drops the old shader, bindings and body, so a lookup that fails below leaves
    // the program unloaded, not running on its former body.
    if (!body_.bytes.empty()) {
        release(nullptr);
    }
    // A sequence of 0 is kept as it is; any other value is replaced by the running count of the
    // load.
    if (sequence_ != 0) {
        sequence_ = context.programCount;
    }
    // A pass that loads one kind builds no name of the other: such a program
    // has no key to look up.
    const std::string_view profile = kind_ == KIND_VERTEX ? context.vertexProfile
        : kind_ == KIND_PIXEL                             ? context.pixelProfile
                                                          : std::string_view();
    if (profile.empty()) {
        return logger().error("Can't load %s shader [%s]: no profile to look it up with", kindName(), name_.c_str());
    }
    const std::string key = std::string(profile) + name_;
    MemoryStream* entry = context.package != nullptr ? context.package->find(key.c_str(), false) : nullptr;
    if (entry == nullptr) {
        return logger().error("Can't find shader [%s]: update you'r shaders DB", name_.c_str());
    }
    if (context.package->modified()) {
        logger().systemInfo("Load shader [%s] from cache", name_.c_str());
    }
    body_ = context.package->share(*entry);
    if (body_.bytes.empty()) {
        body_ = {};
        return logger().error("Can't load shader [%s]", name_.c_str());
    }
    // This has to come before the two assignments below, because releaseBindings also clears the
    // pending pointers. With them set, the first readBindings builds the bindings from the new
    // body.
    releaseBindings();
    pendingVariables_ = context.variables;
    pendingGlobals_ = context.globals;
    flags_ |= FLAG_LOADED;
    return true;
}

// Matches the constants of the body to entries of the variable table by name and makes one binding
// for each variable found. It is const because readBindings calls it from const accessors; what it
// fills is mutable.
void ShaderProgram::buildBindings(const ShaderVariableTable& variables, const ShaderGlobals& globals) const
{
    if (body_.bytes.empty()) {
        logger().error("Can't load shader variable: COMPILE FIRST");
        return;
    }
    // Bindings hold a raw pointer to the constant table, so they go before the table does.
    bindings_.reset();
    present_.clear();
    constants_.reset();
    // A body without a readable table is logged by the reader; the program
    // then has no bindings.
    constants_ = GfxConstantTable::read(body_.bytes, name_);
    if (!constants_) {
        return;
    }
    for (int32_t i = 0; i < constants_->constantCount(); ++i) {
        const GfxConstantHandle handle = constants_->constant({}, i);
        const GfxConstantDesc* desc = constants_->desc(handle);
        if (desc == nullptr) {
            continue;
        }
        // Names are compared without a leading '$' and in lower case, so "$FogColor" is looked up
        // as "fogcolor". A lone "$" leaves nothing to look up and is skipped.
        std::string name = desc->name.starts_with('$') ? desc->name.substr(1) : desc->name;
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (name.empty()) {
            continue;
        }
        VertexDataKind kind = VERTEX_DATA_SCALAR;
        switch (desc->parameterClass) {
        case GFX_CLASS_SCALAR:
            kind = VERTEX_DATA_SCALAR;
            break;
        case GFX_CLASS_VECTOR:
            kind = VERTEX_DATA_VECTOR;
            break;
        case GFX_CLASS_MATRIX_ROWS:
        case GFX_CLASS_MATRIX_COLUMNS:
            kind = VERTEX_DATA_MATRIX;
            break;
        case GFX_CLASS_OBJECT:
            if (desc->type >= GFX_TYPE_SAMPLER && desc->type <= GFX_TYPE_SAMPLERCUBE) {
                kind = VERTEX_DATA_SAMPLER;
                break;
            }
            // Texture objects are passed over silently, since only samplers get a binding; any
            // other object type is logged and skipped.
            if (desc->type >= GFX_TYPE_TEXTURE && desc->type <= GFX_TYPE_TEXTURECUBE) {
                continue;
            }
            logger().systemError("Unsupported variable type [%s] in function [%s]", name.c_str(), name_.c_str());
            continue;
        default:
            logger().systemError("Unsupported variable type [%s] in function [%s]", name.c_str(), name_.c_str());
            continue;
        }
        // More than one element turns the kind into its array form: a matrix with 60 elements
        // becomes VERTEX_DATA_MATRIX_ARRAY, one with a single element stays a plain matrix.
        // Samplers keep their kind.
        if (desc->elements > 1) {
            kind = kind == VERTEX_DATA_SCALAR ? VERTEX_DATA_SCALAR_ARRAY
                : kind == VERTEX_DATA_VECTOR  ? VERTEX_DATA_VECTOR_ARRAY
                : kind == VERTEX_DATA_MATRIX  ? VERTEX_DATA_MATRIX_ARRAY
                                              : kind;
        }
        const int32_t index = variables.find(name);
        if (index == ShaderVariableTable::NOT_FOUND) {
            continue;
        }
        if (!bindings_) {
            bindings_ = std::make_unique<Bindings>();
        }
        std::unique_ptr<VertexData>& binding = (*bindings_)[static_cast<size_t>(index)];
        // Two constants can lead to the same variable, as "$Fog" and "fog" would. The second only
        // adds its register to the existing binding, whose kind and element count stay those of
        // the first.
        if (binding) {
            binding->addRegister(desc->registerIndex);
            continue;
        }
        VertexDataSource source;
        source.globals = &globals;
        source.constants = constants_.get();
        source.handle = handle;
        source.name = std::move(name);
        // An element count of 0 is taken as 1.
        source.elements = std::max(desc->elements, 1);
        source.registerIndex = desc->registerIndex;
        binding = VertexData::create(kind, std::move(source));
    }
    if (bindings_) {
        // Collected only once the array is complete, so a variable bound to several registers is
        // still listed, and uploaded, once.
        for (const std::unique_ptr<VertexData>& binding : *bindings_) {
            if (binding) {
                present_.push_back(binding.get());
            }
        }
    }
}

bool ShaderProgram::create(GfxDevice* device)
{
    if (!hasFlag(FLAG_LOADED)) {
        return false;
    }
    // Cleared before the attempt so that each failure below leaves the program unloaded. A commit
    // then stops at its first check and does not ask the device again at every draw.
    flags_ &= ~(FLAG_BOUND | FLAG_LOADED);
    if (device == nullptr || body_.bytes.empty()) {
        return false;
    }
    // Stays in place for a kind that is neither vertex nor pixel, so an unprepared program ends in
    // the error path.
    GfxResult result = GFX_ERR_INVALID_CALL;
    if (kind_ == KIND_VERTEX) {
        result = device->createVertexShader(body_.bytes, &vertexShader_);
    } else if (kind_ == KIND_PIXEL) {
        result = device->createPixelShader(body_.bytes, &pixelShader_);
    }
    if (!gfxSucceeded(result)) {
        return logger().error("Cannot create %s shader [%s]: %s", kindName(), name_.c_str(), gfxResultText(result));
    }
    flags_ |= FLAG_LOADED | FLAG_CREATED;
    return true;
}

void ShaderProgram::releaseShader(DeviceStateCache* cache)
{
    // The cache is set to null before the shader is destroyed, so that it is not left pointing to
    // a freed object. The body and FLAG_LOADED remain, so the next commit can make the shader
    // again.
    if (vertexShader_ || pixelShader_) {
        if (cache != nullptr) {
            if (kind_ == KIND_VERTEX) {
                cache->setVertexShader(nullptr);
            } else {
                cache->setPixelShader(nullptr);
            }
        }
        vertexShader_.reset();
        pixelShader_.reset();
    }
    flags_ &= ~FLAG_CREATED;
}

// Clearing the pending pointers as well keeps a later readBindings from building anything until
// the next load. The bindings go before the table they point into.
void ShaderProgram::releaseBindings()
{
    pendingVariables_ = nullptr;
    pendingGlobals_ = nullptr;
    bindings_.reset();
    present_.clear();
    constants_.reset();
}

// FLAG_AVAILABLE survives, as it comes from prepare and not from the load, so the program can be
// loaded again without a new prepare.
void ShaderProgram::release(DeviceStateCache* cache)
{
    releaseShader(cache);
    releaseBindings();
    body_ = {};
    flags_ &= ~(FLAG_BOUND | FLAG_LOADED);
}

bool ShaderProgram::commit(GfxConstantSink& sink, DeviceStateCache& cache)
{
    if (!hasFlag(FLAG_LOADED)) {
        return false;
    }
    // A successful create has also cleared FLAG_BOUND, so a newly made shader takes the full
    // upload below.
    if (!hasFlag(FLAG_CREATED) && !create(cache.device())) {
        return false;
    }
    // A cache that forgot its shaders (after a load, or a draw made on the
    // device directly) no longer holds this one: it is handed over, with
    // every binding, as if it had just become current.
    GfxShader* shader = kind_ == KIND_VERTEX ? static_cast<GfxShader*>(vertexShader_.get()) : pixelShader_.get();
    GfxShader* held = kind_ == KIND_VERTEX ? static_cast<GfxShader*>(cache.pendingVertexShader())
                                           : cache.pendingPixelShader();
    const bool bound = hasFlag(FLAG_BOUND) && held == shader;
    // The first commit after a load builds the bindings here, before present_ is walked; later
    // calls find nothing pending.
    readBindings();
    for (VertexData* binding : present_) {
        binding->upload(sink, bound);
    }
    if (!bound) {
        if (kind_ == KIND_VERTEX) {
            cache.setVertexShader(vertexShader_.get());
        } else {
            cache.setPixelShader(pixelShader_.get());
        }
        // For an available program the flags go from 0x5 after the load to 0xD once the shader is
        // created and 0xF here. clearBound takes them back to 0xD, and the next commit uploads
        // everything again.
        flags_ |= FLAG_BOUND;
    }
    return true;
}

} // namespace kv
