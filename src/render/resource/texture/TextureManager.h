// The renderer's registry of texture handlers: one handler per texture name,
// shared by every reference that names it. It picks the kind of handler from
// the source files present in the packages (.dds, then .jpg/.png, then
// .ogv), creates handlers on first use, registers the procedural maps and
// loose external textures, loads what is referenced and runs the texture
// cache, which unloads textures nobody used for a while.
//
// Handlers live in a list sorted by name in byte order (binary search) and
// are never removed before destroyAll. The cache scan runs about once a
// second of the real clock and looks at no more than 50 handlers, so its
// cost does not grow with the number of textures.
#pragma once

#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/PackageTextureFiles.h"
#include "render/resource/texture/TextureEnvironment.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class CurrentTime;
class IniConfig;
class RenderTargetServices;
class TextureRef;
struct ResourceContext;
struct VideoSettings;

// How find picks a new handler's kind.
enum TextureFindKind : int32_t {
    TEXTURE_FIND_NONE = -1, // no source files
    TEXTURE_FIND_PACKED = 1, // 0 asks for the same
    TEXTURE_FIND_COMPRESSED = 2,
    TEXTURE_FIND_MOVIE = 3,
    TEXTURE_FIND_AUTOMATIC = 6, // from the source files present
};

class TextureManager {
public:
    // The loading progress stage that loadReferenced reports.
    static constexpr int32_t PROGRESS_STAGE_TEXTURES = 14;
    // The stage of releasing unreferenced resources.
    static constexpr int32_t PROGRESS_STAGE_RELEASE = 0;
    static constexpr int32_t SCAN_LIMIT = 50;
    static constexpr float DEFAULT_RENDER_CACHE_TIME = 30.0f;

    // `unreferencedDelay`: seconds a loaded texture without references
    // stays loaded.
    TextureManager(const ResourceContext& context, double unreferencedDelay);
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Section render: enable_texture_caching, texture_render_cache_time.
    void readSettings(const IniConfig& settings);
    // The device textures are made on (none while there is none), the
    // settings that shape them, and the resource-log switch.
    void useDevice(platform::GfxDevice* device, const VideoSettings& settings, bool resourceLog);
    // What passes into the render targets ask of the renderer.
    void useTargetServices(RenderTargetServices* services) { environment_.targets = services; }

    // The handler registered under `name`, else a new one of `kind` (see
    // TextureFindKind; other kinds find registered names only); none when
    // nothing serves the name.
    DXTextureHandler* find(std::string_view name, int32_t kind);
    // Query mode of find: whether it would give a handler, creating nothing.
    bool query(std::string_view name, int32_t kind) const;
    // Finds (automatically, or as the compressed kind with usage 0x20000) and
    // attaches to the reference's slot `frameIndex`. False for a reference
    // that is not present, a name nothing serves or a failed attach.
    [[nodiscard]] bool attachByName(TextureRef& reference, uint32_t usageFlags, std::string_view name,
        int32_t frameIndex);
    // Registers the file `path` below the loose textures folder as a texture
    // named by its last component without its extension. False (logged)
    // when the name is taken, the path leaves the folder or names no file
    // (logged only with warnIfMissing).
    [[nodiscard]] bool registerExternal(std::string_view path, bool warnIfMissing);
    // The procedural maps, each unless its name is taken. The render targets
    // are registered by the renderer that draws into them.
    void registerProcedural();
    // Loads the referenced handlers without a texture (with `all` every one,
    // else only device-data textures), reporting progress stage 14 with
    // `withProgress`; from then on the cache may load on first use. False
    // (logged per handler) when a load failed; the rest still load.
    [[nodiscard]] bool loadReferenced(bool all, bool withProgress);
    // Frees the data of handlers with neither a texture nor references.
    void releaseUnreferenced();
    // Unloads every texture.
    void releaseAll();
    // The cache scan, every frame, on the real clock: the number of
    // textures it unloaded.
    int32_t updateCache(const CurrentTime& time);
    // Every handler destroyed; references still attached to one must be
    // released first.
    void destroyAll();

    const ResourceContext& context() const { return context_; }
    const TextureEnvironment& environment() const { return environment_; }
    // Who plays the movie textures; none plays no movie.
    void setMovies(MovieDataManager* movies) { environment_.movies = movies; }
    bool cachingEnabled() const { return cachingEnabled_; }
    void setCachingEnabled(bool enabled) { cachingEnabled_ = enabled; }
    double renderCacheTime() const { return renderCacheTime_; }
    double unreferencedDelay() const { return unreferencedDelay_; }
    bool onDemand() const { return onDemand_; }
    // The real clock's time at the last cache update: what a bind stamps.
    double now() const { return now_; }
    // The texture quality of the settings: 0 below 800 pixels wide.
    int32_t defaultQuality() const { return defaultQuality_; }
    int32_t handlerCount() const { return static_cast<int32_t>(handlers_.size()); }
    DXTextureHandler& handler(int32_t index) const { return *handlers_[static_cast<size_t>(index)]; }

    // Puts a handler made elsewhere in its sorted place; false when its
    // name is taken (the handler is dropped).
    [[nodiscard]] bool insert(std::unique_ptr<DXTextureHandler> handler);

private:
    // The position of `name` in the list, or where it would go.
    size_t lowerBound(std::string_view name) const;
    DXTextureHandler* registered(std::string_view name) const;
    // The kind the source files give `name`; TEXTURE_FIND_NONE when there are none.
    int32_t kindOfSources(std::string_view name) const;
    bool eligibleForLoading(const DXTextureHandler& handler) const;
    // Whether the scan unloaded the handler's texture.
    bool scan(DXTextureHandler& handler, double now);

    const ResourceContext& context_;
    PackageTextureFiles files_;
    TextureEnvironment environment_;
    std::vector<std::unique_ptr<DXTextureHandler>> handlers_;
    int32_t cursor_ = -1;
    double cacheClock_ = 0.0;
    double now_ = 0.0;
    bool onDemand_ = false;
    bool cachingEnabled_ = false;
    double renderCacheTime_ = DEFAULT_RENDER_CACHE_TIME;
    double unreferencedDelay_;
    int32_t defaultQuality_ = 1;
};

} // namespace kv
