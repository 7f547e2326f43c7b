// The texture manager over packed texture files on the null device: which
// kind of handler a name gets, query mode, loose external textures, loading
// what is referenced, releasing what is not, and the texture cache on a
// clock the test drives.
#include "core/path/PathSlot.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/resource/texture/DXFileTextureHandler.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <array>

namespace kv {
namespace {

using namespace platform;

// Packs small texture files into a game package, opens a manager over it on the null device, and
// drives lookup, loading, release and the cache from outside. Files must be added before open(),
// since that is where the package is built. Looking a name up registers a handler, attaching a
// reference normally loads its texture, and loadReferenced() has to run before the cache starts
// unloading. The cache tests pass their own times to updateCache(), so minutes go by without
// waiting.
class TextureManagerTest : public test::TextureManagerFixture {};

// Registers names by automatic lookup and compares the kind of handler each receives. A DDS is
// preferred to a JPEG of the same name, a JPEG or PNG gives the compressed kind, and a movie is
// taken when it stands alone.
TEST_F(TextureManagerTest, TheSourceFilesPresentChooseTheHandlersKind)
{
    dds("both");
    encoded("both.jpg", IMAGE_FORMAT_JPEG);
    encoded("photo.jpg", IMAGE_FORMAT_JPEG);
    encoded("mask.png", IMAGE_FORMAT_PNG);
    movie("film");
    ASSERT_TRUE(open());
    struct Case {
        const char* name;
        int32_t kind; // TEXTURE_KIND_*, or -1 for none
        const char* what;
    };
    const Case cases[] = {
        {"both", TEXTURE_KIND_PACKED, "a DDS wins over a JPEG"},
        {"photo", TEXTURE_KIND_COMPRESSED, "a JPEG alone"},
        {"mask", TEXTURE_KIND_COMPRESSED, "a PNG alone"},
        {"film", TEXTURE_KIND_MOVIE, "a movie alone"},
        {"nothing", -1, "no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The query has to come before find(), because find() registers the name and so changes
        // the count the query is checked against.
        const int32_t before = textures->handlerCount();
        EXPECT_EQ(textures->query(c.name, TEXTURE_FIND_AUTOMATIC), c.kind >= 0);
        EXPECT_EQ(textures->handlerCount(), before) << "query mode creates nothing";
        const DXTextureHandler* handler = textures->find(c.name, TEXTURE_FIND_AUTOMATIC);
        EXPECT_EQ(handler ? handler->kind() : -1, c.kind);
    }
    // Four of the five names have a source; the fifth must not leave an empty handler behind.
    EXPECT_EQ(textures->handlerCount(), 4);
}

// No files are packed here, so asking for an explicit kind creates a handler without looking at
// its source. Once a name is registered, the kind asked for no longer matters and the same handler
// comes back.
TEST_F(TextureManagerTest, ARegisteredNameAnswersEveryKindAndNamesSortAsUnsignedBytes)
{
    ASSERT_TRUE(open());
    DXTextureHandler* movie = textures->find("clip", TEXTURE_FIND_MOVIE);
    ASSERT_NE(movie, nullptr);
    for (int32_t kind : {0, 1, 2, 3, 5, 6})
        EXPECT_EQ(textures->find("clip", kind), movie) << kind;
    EXPECT_EQ(textures->find("other", 5), nullptr) << "kind 5 finds registered names only";
    for (const char* name : {"\xC3\xA9t\xC3\xA9", "Zebra", "alpha", "zeta"})
        ASSERT_NE(textures->find(name, TEXTURE_FIND_PACKED), nullptr);
    std::vector<std::string> order;
    for (int32_t i = 0; i < textures->handlerCount(); ++i)
        order.push_back(textures->handler(i).name());
    // Comparing unsigned bytes gives 'Z' (0x5A), 'a' (0x61), 'c', 'z' (0x7A) and then 0xC3. With
    // signed characters 0xC3 would be -61 and the accented name would come first, so the order
    // would depend on the platform.
    EXPECT_EQ(order, (std::vector<std::string> {"Zebra", "alpha", "clip", "zeta", "\xC3\xA9t\xC3\xA9"}));
    for (const std::string& name : order)
        EXPECT_EQ(textures->find(name, 6)->name(), name);
    // A name beyond the limit is kept cut, and found again by its full form.
    const std::string longName(200, 'w');
    // The lookup has to cut the name just as the registration does. Comparing all 200 characters
    // with the stored, shorter name would never match, and the second find() would not return the
    // first handler.
    DXTextureHandler* cut = textures->find(longName, TEXTURE_FIND_PACKED);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->name(), longName.substr(0, DXTextureHandler::NAME_LIMIT));
    EXPECT_EQ(textures->find(longName, TEXTURE_FIND_PACKED), cut);
}

// A name registered earlier as a packed texture keeps its handler and is not replaced by the
// procedural one. It still counts: the taken name, five new maps and seventeen targets make 23. It
// is absent from the list below because its kind is not the procedural one.
TEST_F(TextureManagerTest, RegisteringProceduralMapsKeepsNamesAlreadyTaken)
{
    ASSERT_TRUE(open());
    DXTextureHandler* taken = textures->find("procwhitemap", TEXTURE_FIND_PACKED);
    textures->registerProcedural();
    registerRenderTargets(*textures);
    // Six maps and seventeen render targets, one name already taken.
    EXPECT_EQ(textures->handlerCount(), 23);
    EXPECT_EQ(textures->find("procwhitemap", 6), taken);
    for (const char* name : {"procnormalizercubemap", "proclightattenuation", "proc2dlightmask", "procspecularmap",
             "procghostmap", "procsavescreenshot", "procsavescreenshot0", "procsavescreenshot3", "procdepth",
             "prochdr1", "prochdr5", "procpoissondof", "procshadow1", "procshadow2", "procmirror", "procscreenshot",
             "procrainmap"})
        EXPECT_EQ(textures->find(name, 6)->kind(), TEXTURE_KIND_PROC) << name;
}

// Tries paths relative to the loose textures folder. The handler is named after the base name, so
// "sub/deep.png" becomes "deep" and its subfolder survives only in the path. A name the packages
// already hold is refused, and a directory does not pass for a file even when its name ends in
// ".png".
TEST_F(TextureManagerTest, ExternalTexturesComeFromTheLooseTexturesFolderOnly)
{
    dds("packed");
    ASSERT_TRUE(open());
    const std::string relative = "game/bin/.texture/default";
    const std::string folder = game.dir.file(relative);
    ASSERT_EQ(game.paths.get(PATH_LOOSE_TEXTURES), folder);
    ImageBuffer picture = quadrantPicture(8, 8);
    const std::string png = encodedPicture(picture, IMAGE_FORMAT_PNG);
    game.dir.write(relative + "/card.png", png);
    game.dir.write(relative + "/sub/deep.png", png);
    game.dir.write(relative + "/folder.png/inside.png", png);
    game.dir.write("game/secret.png", png);
    struct Case {
        const char* path;
        const char* registered; // the handler's name, or "" for none
        const char* logged;     // the last line logged; @ stands for the folder
    };
    const Case cases[] = {
        {"card.png", "card", "Import external texture [card.png]."},
        {"sub/deep.png", "deep", "Import external texture [sub/deep.png]."},
        {"packed.dds", "", "Can't register external texture [packed.dds]: Texture already registered in game DB"},
        {"missing.png", "", "Texture import failed: Expected external texture [@/missing.png]"},
        {"folder.png", "", "Texture import failed: Expected external texture [@/folder.png]"},
        {"../../secret.png", "", "Texture import failed: Expected external texture [@/../../secret.png]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const int32_t before = textures->handlerCount();
        EXPECT_EQ(textures->registerExternal(c.path, true), *c.registered != '\0');
        std::string expected = c.logged;
        // The temporary folder differs from run to run, so the table carries a mark which is
        // replaced here by the real path.
        const size_t at = expected.find('@');
        if (at != std::string::npos)
            expected.replace(at, 1, folder);
        EXPECT_EQ(game.log->lastText(), expected);
        if (*c.registered == '\0') {
            EXPECT_EQ(textures->handlerCount(), before);
            continue;
        }
        // Kind 5 finds registered names and creates nothing, so a result proves that
        // registerExternal() made the handler. The cast then confirms the file kind and gives
        // access to its path; a null result stays null through it and is caught by the assertion.
        const auto* handler = dynamic_cast<const DXFileTextureHandler*>(textures->find(c.registered, 5));
        ASSERT_NE(handler, nullptr);
        EXPECT_EQ(handler->path(), folder + "/" + c.path);
    }
    // A path that leaves the folder logs two lines. The table checks the last one, the general
    // failure, so the refusal itself is searched for in the whole log.
    EXPECT_TRUE(logged("Refused path [../../secret.png]: it leaves its folder"));
    game.log->clear();
    EXPECT_FALSE(textures->registerExternal("missing.png", false));
    EXPECT_EQ(game.log->recordCount(), 0) << "without warnIfMissing a missing file is not reported";
}

// Mixes one damaged file with two good ones to show that a failure makes loadReferenced() return
// false without stopping it.
TEST_F(TextureManagerTest, LoadingTheReferencedReportsEachHandlerAndGoesOnAfterAFailure)
{
    dds("first");
    dds("second");
    const std::vector<DamagedFile> damaged = damagedVariants(ddsPicture(quadrantPicture(8, 8), true), 0);
    game.loose("textures/broken.dds", damaged.back().bytes);
    ASSERT_TRUE(open());
    TextureRef first;
    TextureRef second;
    TextureRef broken;
    ASSERT_TRUE(attach(first, "first"));
    ASSERT_TRUE(attach(second, "second"));
    EXPECT_FALSE(attach(broken, "broken")) << "a texture that cannot be made is not attached";
    // Once loading waits for first use, the broken one attaches unloaded.
    EXPECT_TRUE(textures->loadReferenced(false, false));
    // Caching is switched on just long enough to attach the broken texture. With loading put off,
    // its damage is not noticed yet, so it becomes a referenced handler that fails later.
    textures->setCachingEnabled(true);
    ASSERT_TRUE(attach(broken, "broken"));
    textures->setCachingEnabled(false);
    // As when the device data go and come back.
    textures->releaseAll();
    EXPECT_FALSE(textures->onDemand());
    progress.clear();
    EXPECT_FALSE(textures->loadReferenced(true, true));
    EXPECT_TRUE(logged("Can't allocate texture handler [broken]"));
    EXPECT_NE(first.handler()->texture(), nullptr);
    EXPECT_NE(second.handler()->texture(), nullptr);
    // The broken handler counts as a step like the others: three handlers give 1/3, 2/3 and 1, and
    // a closing report repeats 1.
    const float expected[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0f};
    ASSERT_EQ(progress.size(), 4u);
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].first, TextureManager::PROGRESS_STAGE_TEXTURES);
        EXPECT_FLOAT_EQ(progress[i].second, expected[i]) << i;
    }
    // The second argument of loadReferenced() was true here and on-demand loading is on
    // afterwards. The test of unreferenced handlers passes false and finds it off.
    EXPECT_TRUE(textures->onDemand());
    for (TextureRef* reference : {&first, &second, &broken})
        reference->release(false);
}

// Attaching has already loaded both textures, so releaseAll() is needed first to make the checks
// speak for loadReferenced(). With its first argument false it restores the handler with the
// device data flag, leaves the other unloaded and reports no progress.
TEST_F(TextureManagerTest, WithoutAllOnlyDeviceDataTexturesAreLoaded)
{
    dds("target");
    dds("picture");
    ASSERT_TRUE(open());
    TextureRef target;
    TextureRef picture;
    ASSERT_TRUE(attach(target, "target", DXTextureHandler::USAGE_DEVICE_DATA));
    ASSERT_TRUE(attach(picture, "picture"));
    textures->releaseAll();
    EXPECT_TRUE(textures->loadReferenced(false, false));
    EXPECT_NE(target.handler()->texture(), nullptr);
    EXPECT_EQ(picture.handler()->texture(), nullptr);
    EXPECT_TRUE(progress.empty());
    target.release(false);
    picture.release(false);
}

// "idle" and "other" are registered but have neither a file nor a reference, while "kept" has both
// a reference and a texture and must come through with its texture still in place.
TEST_F(TextureManagerTest, ReleasingTheUnreferencedFreesHandlersWithNeitherTextureNorReference)
{
    dds("kept");
    ASSERT_TRUE(open());
    TextureRef kept;
    ASSERT_TRUE(attach(kept, "kept"));
    ASSERT_NE(textures->find("idle", TEXTURE_FIND_PACKED), nullptr);
    ASSERT_NE(textures->find("other", TEXTURE_FIND_PACKED), nullptr);
    EXPECT_TRUE(textures->loadReferenced(true, false));
    textures->releaseUnreferenced();
    EXPECT_EQ(progress, (std::vector<std::pair<int32_t, float>> {{0, 0.5f}, {0, 1.0f}, {0, 1.0f}}));
    EXPECT_FALSE(textures->onDemand());
    EXPECT_NE(kept.handler()->texture(), nullptr);
    kept.release(false);
}

// The time at which the cache unloaded `handler`, driving the real clock in
// frames of half a second from `start`; -1 when it kept it until `end`.
double unloadTime(TextureManager& textures, const DXTextureHandler& handler, double start, double end)
{
    // Half a second is exact in binary, so the time does not drift and the end is included. The
    // answer is the frame in which the texture was first seen gone, and thus up to one frame late.
    for (double time = start; time <= end; time += 0.5) {
        (void)textures.updateCache(test::realTimeAt(time, 0.5));
        if (handler.texture() == nullptr)
            return time;
    }
    return -1.0;
}

// The manager was made with 15 seconds, the time an unreferenced texture is kept; a referenced one
// goes after 30, and only with caching on. The upper bounds allow 2 seconds more, because the
// cache scans once a second and the frames are half a second long.
TEST_F(TextureManagerTest, TheCacheUnloadsByReferencesAndUse)
{
    dds("used");
    dds("dropped");
    ASSERT_TRUE(open());
    struct Case {
        bool caching;
        bool referenced;
        double earliest; // -1: never within the minute
        double latest;
        const char* what;
    };
    const Case cases[] = {
        {false, true, -1.0, -1.0, "without caching a referenced texture stays"},
        {false, false, 15.0, 17.0, "an unreferenced texture goes about 15 s after its last reference"},
        {true, false, 15.0, 17.0, "with caching too"},
        {true, true, 30.0, 32.0, "with caching a referenced one goes 30 s after its last use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureRef reference;
        ASSERT_TRUE(attach(reference, "used"));
        const DXTextureHandler& handler = *reference.handler();
        // Runs 20 seconds, longer than the 15 of the manager, so an expiry that was already
        // counting would show.
        EXPECT_EQ(unloadTime(*textures, handler, 0.5, 20.0), -1.0) << "the cache waits for the first loading";
        EXPECT_TRUE(textures->loadReferenced(true, false));
        textures->setCachingEnabled(c.caching);
        if (!c.referenced)
            reference.release(false);
        // The handler is still read after its reference was released, which relies on the manager
        // keeping the handler when it drops the texture.
        const double unloaded = unloadTime(*textures, handler, 20.5, 80.0);
        if (c.earliest < 0.0) {
            EXPECT_EQ(unloaded, -1.0);
        } else {
            EXPECT_GE(unloaded - 20.5, c.earliest);
            EXPECT_LE(unloaded - 20.5, c.latest);
        }
        reference.release(false);
        textures->setCachingEnabled(false);
        // Puts the manager back to the state before the first loading. The next case starts its
        // clock at 0.5 again and expects the cache to be waiting once more.
        textures->releaseAll();
    }
}

// Uses 120 handlers, which is not a multiple of 50, so that the third scan has to pass the end of
// the list.
TEST_F(TextureManagerTest, AScanVisitsFiftyHandlersASecondWithoutCatchingUp)
{
    ASSERT_TRUE(open());
    EXPECT_TRUE(textures->loadReferenced(true, false));
    textures->setCachingEnabled(true);
    std::array<TextureRef, 120> references;
    for (size_t i = 0; i < references.size(); ++i) {
        const std::string name = "texture" + std::to_string(1000 + i);
        // Registers the name explicitly, since no file exists for it and an automatic lookup would
        // find nothing.
        ASSERT_NE(textures->find(name, TEXTURE_FIND_PACKED), nullptr);
        // Loading waits for first use: attached unloaded.
        ASSERT_TRUE(attach(references[i], name));
        // Any value but zero would do as a mark. Since a visit resets it, counting the zeros
        // counts the handlers visited so far.
        references[i].handler()->setExpiryTime(5.0);
    }
    // A visit to a referenced handler clears its expiry time.
    const auto visited = [this] {
        int32_t count = 0;
        for (int32_t i = 0; i < textures->handlerCount(); ++i)
            count += textures->handler(i).expiryTime() == 0.0 ? 1 : 0;
        return count;
    };
    struct Step {
        double time;
        double delta;
        int32_t visited;
        const char* what;
    };
    // The scan is due when the frame times add up to a second: 0.5 is too little, 0.5 + 0.5 visits
    // 50. The frame of ten seconds visits 50 more and drops the rest, so 11.5 has 0.5 again and
    // nothing happens. At 12.0 the last 20 are visited and the scan continues from the start,
    // giving 120 in all.
    const Step steps[] = {
        {0.5, 0.5, 0, "below a second nothing happens"},
        {1.0, 0.5, 50, "a scan looks at 50"},
        {11.0, 10.0, 100, "a stall of ten seconds makes one scan"},
        {11.5, 0.5, 100, "and starts the next second afresh"},
        {12.0, 0.5, 120, "the cursor wraps"},
    };
    for (const Step& step : steps) {
        (void)textures->updateCache(test::realTimeAt(step.time, step.delta));
        EXPECT_EQ(visited(), step.visited) << step.what;
    }
    for (TextureRef& reference : references)
        reference.release(false);
}

} // namespace
} // namespace kv
