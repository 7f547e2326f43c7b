/*
 * Maps texture names to shared handlers and decides when their textures are loaded and unloaded. A
 * lookup searches the sorted list first and makes a handler from the source files when the name is
 * new; references then attach to it. loadReferenced loads what is in use and sets onDemand_, which
 * lets attaches defer their load and lets updateCache unload idle textures; both release passes
 * clear it again. The cache works with TextureRef::bind, which stamps the use times the scan
 * compares and reloads what the scan unloaded.
 */
#include "render/resource/texture/TextureManager.h"

#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/settings/SettingsAccess.h"
#include "core/time/CurrentTime.h"
#include "render/device/VideoSettings.h"
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"
#include "render/resource/texture/DXFileTextureHandler.h"
#include "render/resource/texture/DXMovieTextureHandler.h"
#include "render/resource/texture/DXPackedTextureHandler.h"
#include "render/resource/texture/ProcTexMap.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kv {

namespace {

// Names in byte order, each byte an unsigned value.
bool nameBefore(std::string_view a, std::string_view b)
{
    // The common length is compared first; when it is equal the shorter name goes first, so "wall"
    // comes before "wall2". Lookup and insertion share this order, and the binary search fails if
    // they ever differ.
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    return order < 0 || (order == 0 && a.size() < b.size());
}

// Below this width the settings' texture quality counts as the lowest.
constexpr int32_t LOW_QUALITY_WIDTH = 800;

} // namespace

TextureManager::TextureManager(const ResourceContext& context, double unreferencedDelay)
    : context_(context), files_(context), unreferencedDelay_(unreferencedDelay)
{
    // This points into the manager itself, which holds because the manager cannot be copied.
    environment_.files = &files_;
}

TextureManager::~TextureManager()
{
    destroyAll();
}

void TextureManager::readSettings(const IniConfig& settings)
{
    cachingEnabled_ = readBoolSetting(settings, "render", "enable_texture_caching", false);
    renderCacheTime_ = readFloatSetting(settings, "render", "texture_render_cache_time", DEFAULT_RENDER_CACHE_TIME);
}

void TextureManager::useDevice(platform::GfxDevice* device, const VideoSettings& settings, bool resourceLog)
{
    environment_.device = device;
    environment_.details = settings.details;
    environment_.quality = settings.quality;
    environment_.resourceLog = resourceLog;
    // This caps the name suffix references ask for, while environment_.quality keeps the setting
    // as given. A width of 640 with quality 2 gives 0; a width of 800 gives 2.
    defaultQuality_ = settings.res_width < LOW_QUALITY_WIDTH || settings.quality == 0 ? 0 : settings.quality;
}

size_t TextureManager::lowerBound(std::string_view name) const
{
    const auto found = std::lower_bound(handlers_.begin(), handlers_.end(), name,
        [](const std::unique_ptr<DXTextureHandler>& handler, std::string_view key) {
            return nameBefore(handler->name(), key);
        });
    return static_cast<size_t>(found - handlers_.begin());
}

DXTextureHandler* TextureManager::registered(std::string_view name) const
{
    // Handlers keep their names cut to their limit; so does the search.
    name = name.substr(0, DXTextureHandler::NAME_LIMIT);
    // The position is where the name would go, which may be the end of the list or another name's
    // place, so both the bound and the name are checked.
    const size_t position = lowerBound(name);
    if (position < handlers_.size() && handlers_[position]->name() == name)
        return handlers_[position].get();
    return nullptr;
}

int32_t TextureManager::kindOfSources(std::string_view name) const
{
    // The order is the priority: a name with both a .dds and a .png file is served by the .dds.
    if (files_.exists(name, ".dds"))
        return TEXTURE_FIND_PACKED;
    if (files_.exists(name, ".jpg") || files_.exists(name, ".png"))
        return TEXTURE_FIND_COMPRESSED;
    if (files_.exists(name, ".ogv"))
        return TEXTURE_FIND_MOVIE;
    return TEXTURE_FIND_NONE;
}

bool TextureManager::query(std::string_view name, int32_t kind) const
{
    if (registered(name))
        return true;
    if (kind == TEXTURE_FIND_AUTOMATIC)
        return kindOfSources(name) != TEXTURE_FIND_NONE;
    // An explicit kind is answered without looking for files, since find makes a handler for 0 to
    // 3 without looking either. Keep this range in step with the switch in find.
    return kind >= 0 && kind <= TEXTURE_FIND_MOVIE;
}

DXTextureHandler* TextureManager::find(std::string_view name, int32_t kind)
{
    // A registered handler wins whatever kind was asked for; the kind matters for new names alone.
    if (DXTextureHandler* handler = registered(name))
        return handler;
    if (kind == TEXTURE_FIND_AUTOMATIC)
        kind = kindOfSources(name);
    std::unique_ptr<DXTextureHandler> made;
    const std::string text(name);
    switch (kind) {
    case 0:
    case TEXTURE_FIND_PACKED:
        made = std::make_unique<DXPackedTextureHandler>(environment_, text);
        break;
    case TEXTURE_FIND_COMPRESSED:
        made = std::make_unique<DXCompressedPackedTextureHandler>(environment_, text);
        break;
    case TEXTURE_FIND_MOVIE:
        made = std::make_unique<DXMovieTextureHandler>(environment_, text);
        break;
    default:
        return nullptr;
    }
    // The plain pointer is taken before the move empties `made`. If insert refuses, the handler is
    // already destroyed, so the pointer must not be returned.
    DXTextureHandler* handler = made.get();
    return insert(std::move(made)) ? handler : nullptr;
}

bool TextureManager::insert(std::unique_ptr<DXTextureHandler> handler)
{
    const size_t position = lowerBound(handler->name());
    if (position < handlers_.size() && handlers_[position]->name() == handler->name())
        return false;
    // Inserting shifts the positions of later handlers but not their addresses, so pointers held
    // by references stay valid while an index may come to mean another handler.
    handlers_.insert(handlers_.begin() + static_cast<std::ptrdiff_t>(position), std::move(handler));
    return true;
}

bool TextureManager::attachByName(TextureRef& reference, uint32_t usageFlags, std::string_view name,
    int32_t frameIndex)
{
    if (!reference.present())
        return false;
    const int32_t kind = (usageFlags & DXTextureHandler::USAGE_MOVIE_ONLY) != 0 ? TEXTURE_FIND_COMPRESSED
                                                                                : TEXTURE_FIND_AUTOMATIC;
    DXTextureHandler* handler = find(name, kind);
    if (!handler)
        return false;
    // Before loadReferenced has run, or with caching off, the attach is told not to defer its
    // load.
    const bool deferLoad = onDemand_ && cachingEnabled_;
    return handler->attach(reference, usageFlags, frameIndex, deferLoad);
}

bool TextureManager::registerExternal(std::string_view path, bool warnIfMissing)
{
    const std::string given(path);
    const FilePath relative(given);
    FilePath base = relative;
    base.removeExtension();
    const std::string name = base.empty() ? std::string() : base.component(base.count() - 1);
    // The automatic query also refuses a name that has source files in the packages but no handler
    // yet, so a loose file cannot shadow a packaged texture. "signs/shop.png" is checked as
    // "shop".
    if (query(name, TEXTURE_FIND_AUTOMATIC))
        return logger().error("Can't register external texture [%s]: Texture already registered in game DB",
            given.c_str());
    // The database refuses (and logs) a path that leaves the folder, and
    // gives nothing for a missing file or a folder.
    const std::string full = context_.database.looseFilePath(PATH_LOOSE_TEXTURES, given);
    if (full.empty()) {
        if (warnIfMissing) {
            FilePath expected(context_.database.paths().get(PATH_LOOSE_TEXTURES));
            expected.append(relative);
            logger().resourceError("Texture import failed: Expected external texture [%s]", expected.join().c_str());
        }
        return false;
    }
    logger().resourceInfo("Import external texture [%s].", given.c_str());
    return insert(std::make_unique<DXFileTextureHandler>(environment_, full));
}

void TextureManager::registerProcedural()
{
    std::unique_ptr<DXTextureHandler> maps[] = {
        std::make_unique<ProcNormalizerTexMap>(environment_),
        std::make_unique<ProcFalloffMap>(environment_),
        std::make_unique<ProcSpotIntensityMap>(environment_),
        std::make_unique<ProcSpecularNHxKMap>(environment_),
        std::make_unique<ProcGhostMap>(environment_),
        std::make_unique<ProcWhiteMap>(environment_),
    };
    // A name already taken keeps its handler; the new map is dropped.
    for (std::unique_ptr<DXTextureHandler>& map : maps)
        (void)insert(std::move(map));
}

bool TextureManager::eligibleForLoading(const DXTextureHandler& handler) const
{
    // With caching on, a negative last use time keeps a handler out of the bulk load; with caching
    // off the time does not count.
    return handler.referenceCount() > 0 && handler.texture() == nullptr
        && (handler.usageFlags() & DXTextureHandler::USAGE_LOAD_AT_ONCE) == 0
        && (handler.lastUseTime() >= 0.0 || !cachingEnabled_);
}

bool TextureManager::loadReferenced(bool all, bool withProgress)
{
    int32_t eligible = 0;
    for (const auto& handler : handlers_)
        eligible += eligibleForLoading(*handler) ? 1 : 0;
    // With 4 eligible handlers each load adds 0.25. The minimum of 1 avoids a division by zero
    // when there are none.
    const float step = 1.0f / static_cast<float>(std::max(eligible, 1));
    bool loaded = true;
    int32_t index = 0;
    for (const auto& handler : handlers_) {
        if (!eligibleForLoading(*handler))
            continue;
        if (all || (handler->usageFlags() & DXTextureHandler::USAGE_DEVICE_DATA) != 0) {
            // load must not register handlers: an insert would invalidate the iterators of this
            // loop.
            if (!handler->load())
                loaded = logger().systemError("Can't allocate texture handler [%s]", handler->name().c_str());
            ++index;
        }
        if (withProgress)
            context_.setProgress(PROGRESS_STAGE_TEXTURES, step * static_cast<float>(index));
    }
    if (withProgress)
        context_.setProgress(PROGRESS_STAGE_TEXTURES, 1.0f);
    // Set even when some loads failed, so the cache runs from here on either way.
    onDemand_ = true;
    return loaded;
}

void TextureManager::releaseUnreferenced()
{
    const auto unused = [](const DXTextureHandler& handler) {
        return handler.texture() == nullptr && handler.referenceCount() == 0;
    };
    int32_t count = 0;
    for (const auto& handler : handlers_)
        count += unused(*handler) ? 1 : 0;
    const float step = 1.0f / static_cast<float>(std::max(count, 1));
    int32_t index = 0;
    for (const auto& handler : handlers_) {
        if (!unused(*handler))
            continue;
        handler->release();
        handler->setExpiryTime(0.0);
        context_.setProgress(PROGRESS_STAGE_RELEASE, step * static_cast<float>(++index));
    }
    context_.setProgress(PROGRESS_STAGE_RELEASE, 1.0f);
    // Until loadReferenced runs again, attaches do not defer and the scan unloads nothing.
    onDemand_ = false;
}

void TextureManager::releaseAll()
{
    if (environment_.resourceLog)
        logger().systemInfo("Deallocate all textures");
    // The handlers stay registered and attached; what goes is their loaded data.
    for (const auto& handler : handlers_)
        handler->release();
    onDemand_ = false;
}

int32_t TextureManager::updateCache(const CurrentTime& time)
{
    cacheClock_ += time.real.delta;
    // Taken on every call, before the early return, so binds stamp the current frame's time and
    // not that of the last scan.
    now_ = time.real.time;
    // The remainder carries over: a clock of 1.3 scans and leaves 0.3, while 2.5 scans once and
    // restarts at 0.
    if (cacheClock_ < 1.0)
        return 0;
    // A long stall never makes up for the scans it missed.
    cacheClock_ = cacheClock_ > 2.0 ? 0.0 : cacheClock_ - 1.0;
    // The smaller of the two keeps one scan from visiting a handler twice. With 120 handlers a
    // full round takes three scans.
    const int32_t count = std::min(SCAN_LIMIT, handlerCount());
    int32_t unloaded = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The cursor starts at -1, so the first scan begins at handler 0; it then resumes where
        // the last one stopped and wraps at the end.
        cursor_ = cursor_ + 1 >= handlerCount() ? 0 : cursor_ + 1;
        if (onDemand_ && scan(handler(cursor_), now_))
            ++unloaded;
    }
    return unloaded;
}

bool TextureManager::scan(DXTextureHandler& handler, double now)
{
    if (handler.referenceCount() > 0) {
        // A reference cancels the countdown, so losing it later starts the full delay again.
        handler.setExpiryTime(0.0);
        if (handler.texture() == nullptr || !cachingEnabled_
            || (handler.usageFlags() & DXTextureHandler::USAGE_LOAD_AT_ONCE) != 0)
            return false;
        // A texture not yet stamped counts as used now and gets the whole cache time before it can
        // go.
        if (handler.lastUseTime() <= 0.0)
            handler.setLastUseTime(now);
        // With the default of 30 seconds, a texture last used at 100 stays through 130 and goes at
        // the first visit after that.
        if (now - handler.lastUseTime() <= renderCacheTime_)
            return false;
        handler.release();
        return true;
    }
    if (handler.texture() == nullptr)
        return false;
    // Zero means no countdown is running. The first visit without references starts it, so even a
    // delay of 0 unloads at a later visit, not this one. This branch works with caching off too.
    if (handler.expiryTime() == 0.0)
        handler.setExpiryTime(now + unreferencedDelay_);
    if (now <= handler.expiryTime())
        return false;
    handler.release();
    handler.setExpiryTime(0.0);
    return true;
}

void TextureManager::destroyAll()
{
    handlers_.clear();
    // The old position means nothing in an emptied list; the next scan starts at the front.
    cursor_ = -1;
}

} // namespace kv
