/*
 * Implements an item of the 2D layer: its identity, its placement and look, and the loading of its
 * picture and mask. All the load methods set the source's flags and then go through loadSource,
 * which names the texture and has allocateSource fetch it. Textures can also be let go and fetched
 * again later with releaseTextures and restoreTextures. For drawing, the item is boiled down to a
 * record by drawRecord.
 */
#include "ui/StillFrameScriptDataItem.h"

#include "core/log/Logger.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"
#include "render/resource/texture/TextureRef.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace kv {
namespace {

// Index of the video device's address modes.
constexpr int32_t ADDRESS_CLAMP = 0;

// Handles start at 1 and are not used twice, so a script's handle to a deleted item cannot turn
// into a handle to a newer one.
uint64_t nextItemHandle()
{
    static uint64_t next = 0;
    return ++next;
}

// Turns the frame into a texture transform: the size scales and the start shifts. With x 0.25 and
// dx 0.5, the coordinates 0 to 1 across the item become 0.25 to 0.75 in the picture.
PoseMatrix frameMatrix(const StillFrameImageSource& source)
{
    PoseMatrix matrix;
    matrix.rotation.row[0] = {source.dx, 0.0f, 0.0f};
    matrix.rotation.row[1] = {0.0f, source.dy, 0.0f};
    matrix.rotation.row[2] = {0.0f, 0.0f, 0.0f};
    matrix.origin = {source.x, source.y, 0.0f};
    return matrix;
}

} // namespace

// An empty name gets one made from uniqueValue, so 26 gives $auto0x0000001A; the caller must see
// that the value is unique. A given name is only cut to NAME_LIMIT here, not changed to lower
// case.
StillFrameScriptDataItem::StillFrameScriptDataItem(const std::string& name, uint32_t uniqueValue,
    TextureManager* textures)
    : handle_(nextItemHandle()), textures_(textures)
{
    image.textures = textures;
    mask.textures = textures;
    if (name.empty()) {
        char generated[32];
        std::snprintf(generated, sizeof generated, "$auto0x%08X", uniqueValue);
        name_ = generated;
    } else {
        name_ = name.substr(0, NAME_LIMIT);
    }
}

StillFrameScriptDataItem::~StillFrameScriptDataItem()
{
    // The layer refuses such deletions; only a clear from inside a
    // handler gets here, and the handler's caller finds the item gone.
    if (handlerDepth_ > 0)
        logger().scriptError("Image [%s] cannot delete self inside event handler. Delete method must be in "
                             "'release' method.",
            name_.c_str());
    release();
}

// Handlers can nest, for instance when one raises another event on the same item. The depth counts
// them, and the flag stays set until the outermost has left.
void StillFrameScriptDataItem::enterHandler()
{
    ++handlerDepth_;
    flags |= FLAG_IN_HANDLER;
}

void StillFrameScriptDataItem::leaveHandler()
{
    // A leave without a matching enter keeps the depth at 0 and does not take it below.
    if (handlerDepth_ > 0)
        --handlerDepth_;
    if (handlerDepth_ == 0)
        flags &= ~FLAG_IN_HANDLER;
}

// Lets go of what the item holds and clears its effects and script values, but leaves its
// rectangle, order and visibility alone. reset, in contrast, also puts those back to their first
// values.
void StillFrameScriptDataItem::release()
{
    clearAttachment();
    image.releaseTexture();
    mask.releaseTexture();
    glyphs.clear();
    text.clearCopies();
    shadowColour = {0.0f, 0.0f, 0.0f, 0.0f};
    shadowDx = shadowDy = 1.0f;
    shadowDw = shadowDh = 0.0f;
    postEffect = POST_EFFECT_NONE;
    power = 0.0f;
    effect.reset();
    scrollX = scrollY = 0.0f;
    tag = 0;
    state = 0;
    number = 0.0f;
    word.clear();
}

void StillFrameScriptDataItem::reset()
{
    x = y = rx = ry = angle = 0.0f;
    width = height = 64.0f;
    clearAttachment();
    image.resetFrame();
    mask.resetFrame();
    glyphs.clear();
    text.reset();
    shadowColour = {0.0f, 0.0f, 0.0f, 0.0f};
    shadowDx = shadowDy = 1.0f;
    shadowDw = shadowDh = 0.0f;
    postEffect = POST_EFFECT_NONE;
    power = 0.0f;
    tag = 0;
    state = 0;
    number = 0.0f;
    effect.reset();
    scrollX = scrollY = 0.0f;
    word.clear();
    order = 0;
    setVisible(true);
}

void StillFrameScriptDataItem::setRectangle(float left, float top, float newWidth, float newHeight)
{
    x = left;
    y = top;
    width = newWidth;
    height = newHeight;
}

void StillFrameScriptDataItem::setColour(float red, float green, float blue, float alpha)
{
    colour.setRGBA(red, green, blue, alpha);
}

void StillFrameScriptDataItem::setVisible(bool on)
{
    flags = on ? flags | FLAG_VISIBLE : flags & ~FLAG_VISIBLE;
}

void StillFrameScriptDataItem::setWrap(StillFrameImageSource& source, uint32_t bit, bool on)
{
    source.flags = on ? source.flags | bit : source.flags & ~bit;
}

// The flags are cleared before loading, because allocateSource reads them to decide how to load
// and whether to start a movie.
bool StillFrameScriptDataItem::loadImage(const char* name)
{
    image.flags &= ~(StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED);
    return loadSource(image, name, 0);
}

bool StillFrameScriptDataItem::loadMask(const char* name)
{
    mask.flags &= ~(StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED);
    return loadSource(mask, name, 0);
}

// An empty name is refused and the present texture stays. If the same name and variant are already
// loaded, nothing is done; otherwise the old texture is released before the new one is set up.
bool StillFrameScriptDataItem::loadSource(StillFrameImageSource& source, const char* name, int32_t variant)
{
    if (!name || !*name) {
        logger().error("Can't set empty %s name for stillframe [%s]", source.kindWord(), name_.c_str());
        return false;
    }
    TextureRef& texture = *source.texture;
    // The stored name is lower case: a name with capitals always loads again.
    if (source.variant == variant && texture.present() && texture.name() == name && texture.currentHandler())
        return true;
    // Stored before loading, because allocateSource takes the variant from the source, also when
    // restoreTextures calls it later.
    source.variant = variant;
    texture.release(false);
    texture.setup(name, TextureRef::KIND_2D, ADDRESS_CLAMP, ADDRESS_CLAMP, 0);
    return allocateSource(source, true);
}

// True means that the item can go on, not that a picture is there. False comes only from a missing
// texture manager or a movie that does not start.
bool StillFrameScriptDataItem::allocateSource(StillFrameImageSource& source, bool checkFrames)
{
    if (!textures_)
        return false;
    TextureRef& texture = *source.texture;
    // A source without a texture, such as an unused mask, has nothing to load and counts as a
    // success.
    if (!texture.present() || texture.currentHandler())
        return true;
    // A missing picture is the texture layer's to report; the item goes on
    // without one.
    if (!texture.allocate(*textures_, textures_->defaultQuality(), source.variant, source.loadFlags(), true, false))
        return true;
    // Frames are checked one by one on a first load only; restoreTextures passes false and skips
    // this.
    if (checkFrames) {
        bool complete = true;
        for (int32_t index = 0; index < texture.frameCount(); ++index) {
            // Movies and the renderer's own targets make their textures
            // when they first draw.
            const DXTextureHandler* handler = texture.slot(index);
            const bool later = handler
                && ((source.flags & StillFrameImageSource::VIDEO) != 0 || handler->kind() == TEXTURE_KIND_MOVIE
                    || handler->isProcedural());
            if (handler && !later && !handler->texture()) {
                logger().error("Can't allocate %s [%s](%i) for stillframe [%s]", source.kindWord(),
                    texture.name().c_str(), index, name_.c_str());
                complete = false;
            }
        }
        // With the video flag set each frame counts as one made later, so this return does not
        // hold back a movie.
        if (!complete)
            return true;
    }
    // The handler is tested first, so startVideo is called only when there is something to play.
    if ((source.flags & StillFrameImageSource::VIDEO) != 0 && (!texture.currentHandler() || !source.startVideo())) {
        logger().error("Can't play %s [%s] on stillframe [%s]", source.kindWord(), texture.name().c_str(),
            name_.c_str());
        return false;
    }
    return true;
}

bool StillFrameScriptDataItem::loadVariant(const char* name, int32_t variant)
{
    image.flags &= ~(StillFrameImageSource::VIDEO | StillFrameImageSource::ANIMATED);
    return loadSource(image, name, variant);
}

bool StillFrameScriptDataItem::loadAnimation(const char* name)
{
    image.flags = (image.flags | StillFrameImageSource::ANIMATED) & ~StillFrameImageSource::VIDEO;
    return loadSource(image, name, 0);
}

bool StillFrameScriptDataItem::loadVideo(const char* name)
{
    image.flags |= StillFrameImageSource::VIDEO;
    return loadSource(image, name, 0);
}

void StillFrameScriptDataItem::releaseTextures()
{
    image.texture->release(false);
    mask.texture->release(false);
}

// Both sources are tried before the results are joined, so a picture that fails does not keep the
// mask from coming back.
bool StillFrameScriptDataItem::restoreTextures()
{
    if (!textures_)
        return false;
    const bool imageBack = allocateSource(image, false);
    const bool maskBack = allocateSource(mask, false);
    return imageBack && maskBack;
}

// The mask plays no part here: an item whose mask is missing still counts as drawable.
bool StillFrameScriptDataItem::drawable() const
{
    const DXTextureHandler* handler = image.texture->currentHandler();
    return visible() && handler && handler->texture();
}

// The position in the list is stored as the effect, so the order of the names must match the
// effect constants: SEPIA in any case gives 2. A null or unknown name leaves the present effect as
// it was.
bool StillFrameScriptDataItem::setPostEffect(const char* name)
{
    static constexpr std::array<std::string_view, 3> NAMES {"none", "bw", "sepia"};
    std::string lower(name ? std::string_view(name).substr(0, NAME_LIMIT) : std::string_view());
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < NAMES.size(); ++i) {
        if (lower == NAMES[i]) {
            postEffect = static_cast<int32_t>(i);
            return true;
        }
    }
    return logger().error("Invalid post-effect name for sf [%s]. POssible values: [none] [bw] [sepia]", name_.c_str());
}

// Copies the item's present state, so later changes to the item need a new record. The first
// transform belongs to the picture and the second to the mask.
StillFrameDrawItem StillFrameScriptDataItem::drawRecord(bool effects) const
{
    StillFrameDrawItem record;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.angle = angle;
    record.pivotX = rx;
    record.pivotY = ry;
    record.colour = {colour.r, colour.g, colour.b};
    record.alpha = colour.a;
    record.texTransform0 = frameMatrix(image);
    record.texTransform1 = frameMatrix(mask);
    record.key.texture = image.texture.get();
    record.key.mask = mask.texture.get();
    record.key.textureFlags = image.flags;
    record.key.maskFlags = mask.flags;
    // Without effects, or with power at 0 or below, the key keeps its default shader values,
    // whatever effect the item has set.
    if (effects && power > 0.0f) {
        record.key.shaderMode = postEffect;
        record.key.shaderParam = power;
    }
    return record;
}

} // namespace kv
