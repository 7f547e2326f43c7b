/*
 * Connects one named texture slot of a material or pass to the shared handlers of TextureManager
 * and puts the texture on a sampler stage. A reference gets its name from setup, copy or read.
 * allocate then builds candidate names from the file name and attaches the handlers found, the
 * first in handler_ and further animation frames in frames_. bind picks the current frame's
 * handler, loads it on demand while caching is on, and records the texture and sampler states for
 * the stage. release must detach all the slots before the reference is cleared or destroyed.
 */
#include "render/resource/texture/TextureRef.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceContext.h"
#include "core/stream/DataStream.h"
#include "render/device/SamplerFilters.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"

#include <array>
#include <cstdio>

namespace kv {

using namespace platform;

namespace {

// Cuts the name to the limit and folds A-Z alone, independent of the locale; other bytes pass
// unchanged.
std::string lowerAscii(std::string_view text)
{
    std::string lower(text.substr(0, TextureRef::NAME_LIMIT));
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Indexed by quality 0 to 2. The middle one has no suffix, which makes the plain name the fallback
// in allocate.
constexpr std::array<const char*, TextureRef::QUALITY_COUNT> QUALITY_SUFFIXES {"-low", "", "-high"};

// The whole value, or the stream's negative result, or -1 (logged) for a
// record that ends before it.
template <typename T>
int32_t readWhole(DataStream& in, T& value)
{
    const int32_t read = in.readValue(value);
    if (read == static_cast<int32_t>(sizeof(T)) || read < 0)
        return read;
    logger().error("Texture handler format broken");
    return TextureRef::READ_BROKEN;
}

// The stage is used with `texture`; a change marks it to be sent.
void setPendingTexture(TextureBindings& bindings, int32_t stage, GfxBaseTexture* texture)
{
    const auto index = static_cast<size_t>(stage);
    // The stage counts as used even with a null texture. The dirty mark is set here but not
    // cleared when the same texture is set again, so a change still waiting to be sent is kept.
    bindings.bound[index] = true;
    if (bindings.textures[index] != texture) {
        bindings.textures[index] = texture;
        bindings.dirty[index] = true;
    }
}

} // namespace

TextureRef::~TextureRef()
{
    // A reference still attached here is reported and detached, unless its manager's context asks
    // for quiet release. The handlers must still exist at this point, because release calls into
    // them.
    if (handler_ && !(manager_ && manager_->context().quietRelease())) {
        logger().error("Unreleased texture handler to [%s]. re-Call release from destructor", fileName_.c_str());
        release(false);
    }
}

// Forgets the handlers without detaching them, so an attached reference needs release first. The
// address modes and the manager keep their values.
void TextureRef::clear()
{
    present_ = false;
    kind_ = KIND_2D;
    alpha_ = 0;
    name_.clear();
    fileName_.clear();
    handler_ = nullptr;
    frames_.clear();
    currentFrame_ = 0;
}

void TextureRef::setup(std::string_view name, int32_t kind, int32_t addressU, int32_t addressV, uint8_t alpha)
{
    present_ = true;
    name_ = lowerAscii(name);
    fileName_ = name_;
    kind_ = kind;
    addressU_ = addressU;
    addressV_ = addressV;
    alpha_ = alpha;
}

// Copies the description but no handlers: the copy has to allocate its own. Its frame number comes
// along, and until that slot is filled a frame above 0 yields no handler.
void TextureRef::copy(const TextureRef& other)
{
    present_ = other.present_;
    kind_ = other.kind_;
    addressU_ = other.addressU_;
    addressV_ = other.addressV_;
    alpha_ = other.alpha_;
    name_ = other.name_;
    fileName_ = other.fileName_;
    currentFrame_ = other.currentFrame_;
}

// Changes the name allocate searches for, but not name_, which writeData stores; release later
// brings name_ in line. Unlike setup, this does not lower the case.
void TextureRef::setFileName(std::string_view fileName)
{
    fileName_ = std::string(fileName.substr(0, NAME_LIMIT));
}

int32_t TextureRef::read(DataStream& in)
{
    // A record starts with one presence byte. When it is zero nothing follows, and the result is
    // 1.
    uint8_t present = 0;
    int32_t total = readWhole(in, present);
    if (total < 0)
        return total;
    present_ = present != 0;
    if (present_) {
        const int32_t data = readData(in);
        if (data < 0)
            return data;
        total += data;
    }
    fileName_ = name_;
    return total;
}

// Parses into locals and sets the members once the name's bytes have arrived, so a record broken
// before that leaves the reference as it was. An empty name is found after that point, with the
// members already replaced. The result is the number of bytes taken: 17 for the fixed fields plus
// the name, so "wall" with its ending zero gives 22.
int32_t TextureRef::readData(DataStream& in)
{
    int32_t total = 0;
    int32_t kind = 0;
    int32_t result = readWhole(in, kind);
    if (result < 0)
        return result;
    total += result;
    if (kind < KIND_2D || kind > KIND_LAST) {
        logger().error("Texture handler format broken");
        return READ_BROKEN;
    }
    int32_t addressU = 0;
    int32_t addressV = 0;
    uint8_t alpha = 0;
    int32_t length = 0;
    // A braced list is evaluated left to right, which keeps the fields in file order; as function
    // arguments they could be read in another order. All four reads run before the first result is
    // checked, and the first negative one is returned.
    for (int32_t field : {readWhole(in, addressU), readWhole(in, addressV), readWhole(in, alpha),
             readWhole(in, length)}) {
        if (field < 0)
            return field;
        total += field;
    }
    // The name buffer holds 128 bytes; a length beyond it, or none at all,
    // is no record our writer makes. Nothing of the name is read then.
    if (length <= 0 || length > STORED_NAME_LIMIT) {
        logger().error("Texture handler format broken");
        return READ_BROKEN;
    }
    std::array<char, STORED_NAME_LIMIT> buffer {};
    result = in.read(buffer.data(), length);
    if (result < 0)
        return result;
    if (result != length) {
        logger().error("Texture handler format broken");
        return READ_BROKEN;
    }
    total += result;
    kind_ = kind;
    addressU_ = addressU;
    addressV_ = addressV;
    alpha_ = alpha;
    // The name ends at its first zero within its bytes, or with them.
    const std::string_view stored(buffer.data(), static_cast<size_t>(length));
    // Without a zero, find gives npos and the name limit decides; substr stops at the stored
    // length in either case.
    name_ = std::string(stored.substr(0, std::min(stored.find('\0'), NAME_LIMIT)));
    fileName_ = name_;
    if (name_.empty()) {
        logger().error(" Found empty texture handler!!!");
        return READ_EMPTY_NAME;
    }
    return total;
}

int32_t TextureRef::writeData(DataStream& out) const
{
    const auto length = static_cast<int32_t>(name_.size() + 1);
    int32_t total = 0;
    for (int32_t field : {out.writeValue(kind_), out.writeValue(addressU_), out.writeValue(addressV_),
             out.writeValue(alpha_), out.writeValue(length), out.write(name_.c_str(), length)}) {
        if (field < 0)
            return field;
        total += field;
    }
    return total;
}

bool TextureRef::tryAllocate(TextureManager& textures, bool animated, uint32_t flags, int32_t frame,
    int32_t quality, int32_t variant, bool check)
{
    // The parts are added in a fixed order: frame, variant, quality. "fire" with frame 3, variant
    // 2 and quality 0 becomes "fire0003-m02-low".
    std::string candidate = fileName_;
    std::array<char, 16> number {};
    if (animated) {
        std::snprintf(number.data(), number.size(), "%04i", frame);
        candidate += number.data();
    }
    if (variant != 0) {
        std::snprintf(number.data(), number.size(), "-m%02i", variant);
        candidate += number.data();
    }
    candidate += QUALITY_SUFFIXES[static_cast<size_t>(quality)];
    // With `check`, a candidate that is neither registered nor backed by source files is dropped
    // before an attach is tried.
    if (check && !textures.query(candidate, TEXTURE_FIND_AUTOMATIC))
        return false;
    // The manager is remembered so the destructor can ask its context about quiet release.
    manager_ = &textures;
    return textures.attachByName(*this, flags, candidate, animated ? frame : 0);
}

bool TextureRef::allocate(TextureManager& textures, int32_t quality, int32_t variant, uint32_t flags, bool check,
    bool quiet)
{
    // A reference that is not present needs no texture, so this counts as success.
    if (!present_)
        return true;
    if (handler_)
        logger().error(" Try to allocate texture [%s] twice", fileName_.c_str());
    if (quality < 0 || quality >= QUALITY_COUNT)
        return logger().error("Invalid texture quality value");
    const bool animated = (flags & ALLOCATE_ANIMATED) != 0;
    constexpr int32_t MIDDLE = 1;
    for (int32_t frame = 0; frame < FRAME_LIMIT; ++frame) {
        // Falls back on quality before giving up the variant. Variant 1 at quality 2 tries
        // "-m01-high", "-m01", "-high" and then the bare name; steps that would repeat an earlier
        // candidate are skipped.
        const bool found = tryAllocate(textures, animated, flags, frame, quality, variant, check)
            || (quality != MIDDLE && tryAllocate(textures, animated, flags, frame, MIDDLE, variant, check))
            || (variant != 0 && tryAllocate(textures, animated, flags, frame, quality, 0, check))
            || (variant != 0 && quality != MIDDLE && tryAllocate(textures, animated, flags, frame, MIDDLE, 0, check));
        // Animation frames must be numbered from 0000 without gaps: the first missing number ends
        // the sequence, and later ones are not looked for.
        if (found && animated)
            continue;
        // A still texture ends here when found. An animated one ends at its first missing frame,
        // which is success if at least frame 0 was attached.
        if (found || frame > 0)
            return true;
        break;
    }
    // Reached when frame 0 was not found or when every frame up to the limit was; an attached
    // handler tells the two apart. One left from an earlier allocate also counts as success.
    if (handler_)
        return true;
    if (!quiet)
        logger().error(" Cannot allocate %s texture [%s]: Not found", animated ? "animated" : "", name_.c_str());
    return false;
}

bool TextureRef::allocateDefault(TextureManager& textures, uint32_t flags, bool quiet)
{
    return allocate(textures, textures.defaultQuality(), 0, flags, true, quiet);
}

void TextureRef::release(bool unload)
{
    if (!handler_)
        return;
    // A movie is unloaded whatever the caller asked for, and this holds for the other frames'
    // detach calls as well.
    if (handler_->hasMovie())
        unload = true;
    if (!handler_->detach(0, *this, unload))
        logger().error(" Can't release texture [%s]", name_.c_str());
    // Slot 0 is handler_, so entry i of frames_ is detached as slot i + 1. A failed detach is
    // logged, and the slots are dropped all the same.
    for (size_t i = 0; i < frames_.size(); ++i) {
        DXTextureHandler* frame = frames_[i];
        if (frame && !frame->detach(static_cast<int32_t>(i) + 1, *this, unload))
            logger().error(" Can't release texture [%s]", name_.c_str());
    }
    handler_ = nullptr;
    frames_.clear();
    name_ = fileName_;
    currentFrame_ = 0;
}

DXTextureHandler* TextureRef::currentHandler() const
{
    return currentFrame_ <= 0 ? handler_ : slot(currentFrame_);
}

DXTextureHandler* TextureRef::slot(int32_t index) const
{
    if (index < 1)
        return handler_;
    // Slot 1 is entry 0. A slot past the end gives null, so a frame number beyond the loaded ones
    // makes bind do nothing.
    const auto entry = static_cast<size_t>(index - 1);
    return entry < frames_.size() ? frames_[entry] : nullptr;
}

void TextureRef::setSlot(int32_t index, DXTextureHandler* handler)
{
    if (index < 1) {
        handler_ = handler;
        return;
    }
    const auto entry = static_cast<size_t>(index - 1);
    // Skipped slots are filled with null: setting slot 3 on an empty list leaves slots 1 and 2
    // null, and release passes over them.
    if (entry >= frames_.size())
        frames_.resize(entry + 1, nullptr);
    frames_[entry] = handler;
}

void TextureRef::bind(const TextureBindContext& context, int32_t samplerKind, int32_t stage, bool highQuality)
{
    DXTextureHandler* handler = currentHandler();
    if (!present_ || !handler || stage < 0 || stage >= TextureBindings::STAGE_COUNT)
        return;
    TextureManager& textures = context.textures;
    // With caching off nothing is loaded here, and the stage gets whatever texture the handler
    // already has, which may be none.
    if (textures.cachingEnabled() && !handler->loadPending()) {
        if (!handler->texture()) {
            // Set before the load and cleared on success alone, so a failed handler skips this
            // block at later binds.
            handler->setLoadPending(true);
            // A texture that cannot be made leaves the stage empty and is
            // not tried again on every bind.
            if (handler->load())
                handler->setLoadPending(false);
        }
        if (handler->texture())
            handler->setLastUseTime(textures.now());
    }
    setPendingTexture(context.bindings, stage, handler->texture());

    DeviceStateCache& cache = context.cache;
    const VideoDevice& device = context.device;
    // Cube maps wrap on all three axes and ignore the stored address modes.
    if (kind_ == KIND_CUBE) {
        for (GfxSamplerState state : {GFX_SAMP_ADDRESSU, GFX_SAMP_ADDRESSV, GFX_SAMP_ADDRESSW})
            cache.setSamplerState(stage, state, GFX_TADDRESS_WRAP);
    } else {
        const AddressModes& modes = device.addressModes();
        const auto mode = [&modes](int32_t index) {
            // An index outside the table, as a file may hold, falls back to entry 0.
            return modes[static_cast<size_t>(index >= 0 && index < static_cast<int32_t>(modes.size()) ? index : 0)];
        };
        cache.setSamplerState(stage, GFX_SAMP_ADDRESSU, mode(addressU_));
        cache.setSamplerState(stage, GFX_SAMP_ADDRESSV, mode(addressV_));
    }
    // An unknown sampler kind still gets its texture and address modes, but the stage keeps its
    // earlier filters.
    if (samplerKind < 0 || samplerKind >= SAMPLER_KIND_COUNT)
        return;
    const SamplerFilterPair& filters = device.samplerFilters()[static_cast<size_t>(samplerKind)];
    // The high quality filters need both the caller's request and a details setting other than 0.
    const bool high = highQuality && device.currentSettings().details != 0;
    FilterTriple triple = high ? filters.highQuality : filters.normal;
    uint32_t anisotropy = static_cast<uint32_t>(high ? device.maxAnisotropy() : device.anisotropy());
    // Anisotropic filtering picks the mip level by the footprint's short
    // axis and walks the long one; without smaller levels to pick, the walk
    // covers the whole footprint, which the software rasterizer's elliptical
    // filter does texel by texel: a texture seen at a grazing angle could
    // hold one frame for minutes. So what a pass drew (the mirror, the
    // shadow atlas, the scene's targets: laid over the screen by projected
    // coordinates, pixel for pixel) and any texture of one level is read
    // with plain linear filtering.
    const GfxBaseTexture* texture = handler->texture();
    if ((handler->usage() & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) != 0
        || (texture && texture->levelCount() <= 1)) {
        triple = withoutAnisotropy(triple);
        anisotropy = 1;
    }
    cache.setSamplerState(stage, GFX_SAMP_MIPFILTER, triple.mip);
    cache.setSamplerState(stage, GFX_SAMP_MINFILTER, triple.min);
    cache.setSamplerState(stage, GFX_SAMP_MAGFILTER, triple.mag);
    cache.setSamplerState(stage, GFX_SAMP_MAXANISOTROPY, anisotropy);
    cache.setSamplerState(stage, GFX_SAMP_BORDERCOLOR, 0);
}

void TextureRef::bindOverScreen(const TextureBindContext& context, int32_t samplerKind, int32_t stage)
{
    // bind must come first, because it sets these same filter states and would undo the ones
    // below. It also does any load on demand. The mip filter it chose is kept.
    bind(context, samplerKind, stage, false);
    // These are the conditions under which bind returns early; without them the filters would
    // change on a stage it left alone.
    if (!present_ || !currentHandler() || stage < 0 || stage >= TextureBindings::STAGE_COUNT
        || samplerKind < 0 || samplerKind >= SAMPLER_KIND_COUNT)
        return;
    const FilterTriple triple =
        withoutAnisotropy(context.device.samplerFilters()[static_cast<size_t>(samplerKind)].normal);
    DeviceStateCache& cache = context.cache;
    cache.setSamplerState(stage, GFX_SAMP_MINFILTER, triple.min);
    cache.setSamplerState(stage, GFX_SAMP_MAGFILTER, triple.mag);
    cache.setSamplerState(stage, GFX_SAMP_MAXANISOTROPY, 1);
}

void TextureRef::allocateAndBind(const TextureBindContext& context, uint32_t flags, int32_t stage, int32_t samplerKind,
    bool highQuality)
{
    // A texture that is not found has been reported; the bind goes on without it.
    if (present_ && !handler_)
        (void)allocateDefault(context.textures, flags, false);
    // Without a handler bind returns at its first check, so the stage keeps what was set on it
    // before.
    bind(context, samplerKind, stage, highQuality);
}

} // namespace kv
