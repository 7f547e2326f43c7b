// The particle object: its names, its push into its effect's render context
// (and the refusals), the details check, the end of a watched effect, the
// move test of its pose, its saved record read as outside input, the
// context's queueing of drawn layers, the screen sprite lists and the
// script class. Effects come from kvscene's plain description; the render
// core runs on the null device.
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/MemoryStream.h"
#include "kvscene/PlainEffectSource.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/Particle.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/kinds/ParticleDataManager.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleContexts.h"
#include "scene/particle/ParticleHost.h"
#include "scene/particle/ParticleLayerState.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace kv {
namespace {

// Takes particles through their life against a small host that stands for the running game. A
// particle is created for an effect's resource entry, initialize builds its layer states, push
// enters it in the context that particles of the same effect share, and pop takes it out again.
// Tests steer it through the host's fields and the particle's flags, then read flags, log, sounds
// and render queue. The record tests write one particle and read the bytes, whole or altered, into
// another.
constexpr const char* SMOKE_SOURCE = "effect smoke\ntype system\n"
                                     "layer puff\n  material diffuse procwhitemap\n  draw-order 3\n"
                                     "layer haze\n  material diffuse procwhitemap\n  draw-order 1\n";
// Asks for details of 3, one more than the host's default of 2, so its push is turned down until a
// test raises the level.
constexpr const char* FINE_SOURCE = "effect fine\ntype system\nlayer dust\n  min-details 3\n";

// Answers what a particle asks of its game from plain fields a test can change, and notes the
// sounds it is told to play.
struct TestParticleHost final : ParticleHost {
    explicit TestParticleHost(RenderCore& core) : render(core) {}
    RenderQueue* particleQueue() override { return &render.queue(); }
    ParticleContexts& particleContexts() override { return contexts; }
    int32_t detailLevel() const override { return details; }
    bool sceneCameraFlag() const override { return cameraFlag; }
    bool gamePaused() const override { return false; }
    bool sceneCamera(ParticleCameraView& view) const override
    {
        view.position = cameraPosition;
        // The position is filled in either way; the return value says whether there is a camera to
        // use.
        return hasCamera;
    }
    bool screenSpriteShows(const Particle&) const override { return true; }
    // Both kinds of sound go into one list, so a test counts plays without regard to which call
    // was made.
    void playPositionalSound(const Vector3&, const std::string& sound) override { sounds.push_back(sound); }
    void playEffectSound(const std::string& sound, float) override { sounds.push_back(sound); }
    CurrentTime particleTime() const override { return {}; }
    MaterialVideo particleMaterialVideo() const override { return {}; }
    TextureManager* particleTextures() override { return &render.textures(); }
    // There is no batch here: render can be checked for its answer, but no vertices are written.
    DXPrimitiveBatch* particleBatch() override { return nullptr; }
    void forgetBoundShaders() override {}

    RenderCore& render;
    int32_t details = 2;
    bool cameraFlag = false;
    bool hasCamera = true;
    Vector3 cameraPosition{};
    std::vector<std::string> sounds;
    // Declared last because it is handed the host itself: the fields above are ready when it is
    // built and still there when it is destroyed.
    ParticleContexts contexts{*this};
};

class ParticleTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        // The three steps depend on each other in this order, and && stops at the first that
        // fails.
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        smoke = provideEffect("smoke", SMOKE_SOURCE);
        fine = provideEffect("fine", FINE_SOURCE);
        ASSERT_TRUE(smoke && fine);
        // Loading the effects may log; the tests look at later records only.
        log->clear();
    }
    // A detached particle of the effect, its layers built.
    std::unique_ptr<Particle> makeParticle(ResourceEntry* entry, const std::string& name = "p")
    {
        std::unique_ptr<Particle> made = Particle::createDetached(entry, true, name, &host);
        // With false as the second argument initialize builds the layer states; with true it only
        // places the particle, which the refusal test relies on.
        if (made)
            (void)made->initialize(PoseMatrix::translation({1.0f, 2.0f, 3.0f}), false);
        return made;
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    // Built after the device fixture, whose render core it refers to. The particles are locals of
    // the tests, so they are gone before the host is.
    TestParticleHost host{render};
    ResourceEntry* smoke = nullptr;
    ResourceEntry* fine = nullptr;
};

TEST_F(ParticleTest, NamesOfNamedUnnamedAndDetachedParticles)
{
    std::unique_ptr<Particle> unnamed = Particle::create(smoke, false, nullptr, "ignored", &host);
    ASSERT_NE(unnamed, nullptr);
    // With the name switched off, "ignored" is dropped and a name is made up of a fixed prefix and
    // eight upper-case hex digits.
    EXPECT_TRUE(std::regex_match(unnamed->name(), std::regex("auto_particle_[0-9A-F]{8}"))) << unnamed->name();
    // The missing scene is logged as an error, yet the particle is still created.
    EXPECT_TRUE(logged("Game object error [" + unnamed->name() + "]: Memory broken in GameObject index access"))
        << "a particle made for a scene without one";
    EXPECT_EQ(unnamed->sceneIndex(), -1) << "no scene: -1, not 0";
    EXPECT_EQ(unnamed->dataName(), "smoke");

    // A detached particle without a name stays nameless, with no automatic one, and a name of 200
    // characters is cut to 127.
    const struct {
        bool useName;
        std::string name;
        std::string expected;
    } cases[] = {
        {false, "given", ""},
        {true, "given", "given"},
        {true, std::string(200, 'n'), std::string(127, 'n')},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Particle> detached = Particle::createDetached(smoke, c.useName, c.name, &host);
        ASSERT_NE(detached, nullptr);
        EXPECT_EQ(detached->name(), c.expected);
        EXPECT_TRUE(detached->detached());
        EXPECT_EQ(detached->sceneIndex(), -1);
    }
}

TEST_F(ParticleTest, InitializeBuildsOneLayerStatePerEffectLayer)
{
    std::unique_ptr<Particle> particle = makeParticle(smoke);
    // One state for each of the two layers in the smoke source, in the source's order.
    ASSERT_EQ(particle->layerCount(), 2);
    EXPECT_EQ(particle->layer(1).layerIndex, 1);
    EXPECT_TRUE(particle->layer(0).hasFlag(PARTICLE_LAYER_SCREEN_SPACE)) << "a detached owner";
    EXPECT_TRUE(particle->has(PARTICLE_SHOWN | PARTICLE_PLACED | PARTICLE_SOUND_PENDING));
    EXPECT_FALSE(particle->pushed());
}

TEST_F(ParticleTest, PushRegistersWithTheEffectsContextOnceAndPopLetsGo)
{
    std::unique_ptr<Particle> particle = makeParticle(smoke);
    std::unique_ptr<Particle> second = makeParticle(smoke, "q");
    EXPECT_TRUE(particle->push()) << log->lastText();
    EXPECT_TRUE(second->push());
    EXPECT_TRUE(particle->pushed());
    ParticleContext* context = host.contexts.contextOf(smoke);
    ASSERT_NE(context, nullptr);
    // Both particles use one effect entry, so the second push joins the context the first one
    // made.
    EXPECT_EQ(context->instances().size(), 2u);
    EXPECT_EQ(smoke->owners().count(), 2);
    EXPECT_EQ(render.queue().objectCount(), 1) << "one render object for the effect";

    // The refused push must not add a second entry; a single pop below is enough to take the
    // particle out.
    EXPECT_FALSE(particle->push());
    EXPECT_TRUE(logged("Can't push particle [p] twice"));

    EXPECT_TRUE(particle->pop(false));
    EXPECT_FALSE(particle->pushed());
    EXPECT_FALSE(particle->pop(false));
    EXPECT_TRUE(logged("Can't pop particle [p]: push first"));
    // One particle is still inside, so the check fails and logs the names left over, numbered from
    // 0.
    EXPECT_FALSE(context->checkReleased());
    EXPECT_TRUE(logged("Not all particle references release for model [smoke]"));
    EXPECT_TRUE(logged(" 0) q"));
    EXPECT_TRUE(second->pop(false));
    EXPECT_EQ(host.contexts.contextOf(smoke), nullptr) << "the last pop takes the context";
    EXPECT_EQ(render.queue().objectCount(), 0);
}

TEST_F(ParticleTest, PushRefusalsAndTheDetailsCheck)
{
    // Placed only: no layer states, while the effect has two.
    std::unique_ptr<Particle> stale = Particle::createDetached(smoke, true, "stale", &host);
    (void)stale->initialize(PoseMatrix::identity(), true);
    // Push compares the number of layer states, here 0, with the effect's 2 and refuses on a
    // mismatch, as states and effect layers are paired by index.
    EXPECT_FALSE(stale->push());
    EXPECT_TRUE(logged("Can't push particle [stale]: particle layers is changed from [0] to [2]"));

    std::unique_ptr<Particle> dusty = makeParticle(fine, "dusty");
    EXPECT_TRUE(dusty->push()) << "too fine for the details: hidden, not a failure";
    EXPECT_TRUE(logged("Disable particle [dusty] (class [fine]): current graphics details too low"));
    // Push itself hides the particle and makes no context for it, though it returns true.
    EXPECT_FALSE(dusty->visible());
    EXPECT_FALSE(dusty->pushed());
    EXPECT_EQ(host.contexts.contextOf(fine), nullptr);

    // A level equal to the asked minimum is enough: 3 against 3.
    host.details = 3;
    std::unique_ptr<Particle> enough = makeParticle(fine, "enough");
    EXPECT_TRUE(enough->push());
    EXPECT_TRUE(enough->pushed());

    (void)render.queue().setLocked(true);
    // While the queue is locked neither push nor pop may change what is registered.
    std::unique_ptr<Particle> late = makeParticle(smoke, "late");
    EXPECT_FALSE(late->push());
    EXPECT_TRUE(logged("Can't push particle [late] (smoke): render context locked"));
    EXPECT_FALSE(enough->pop(false));
    EXPECT_TRUE(logged("Can't pop particle [enough] (fine): render context locked"));
    (void)render.queue().setLocked(false);
    // The refused pop left the particle registered, so this one succeeds after unlocking.
    EXPECT_TRUE(enough->pop(false));
}

TEST_F(ParticleTest, ShowingAndHidingPushAndPopOnceAndPausingOnlyFlips)
{
    std::unique_ptr<Particle> particle = makeParticle(smoke);
    ASSERT_TRUE(particle->push());
    // Comparing record counts shows that the next call logs nothing at all.
    const int32_t before = log->recordCount();
    EXPECT_TRUE(particle->setVisible(true));
    EXPECT_EQ(log->recordCount(), before) << "already shown: nothing logged, no second push";
    // Hiding a pushed particle pops it, and showing it again pushes it, so no separate pop or push
    // is needed around setVisible.
    EXPECT_TRUE(particle->setVisible(false));
    EXPECT_TRUE(logged("Hide particle [p] (smoke)"));
    EXPECT_FALSE(particle->pushed());
    EXPECT_TRUE(particle->setVisible(true));
    EXPECT_TRUE(particle->pushed());
    EXPECT_TRUE(particle->active());
    EXPECT_TRUE(particle->setPaused(true));
    EXPECT_TRUE(logged("Pause particle [p] (smoke)"));
    EXPECT_TRUE(particle->paused());
    EXPECT_TRUE(particle->active()) << "a paused effect is still drawn";
    // Pausing left it pushed, otherwise this pop would fail.
    EXPECT_TRUE(particle->pop(false));
}

TEST_F(ParticleTest, AWatchedEffectFinishesOnlyAfterItHadPoints)
{
    // Two flags decide the end when no points are left: the particle must be watched and must have
    // had points before. The first row guards an effect that has yet to emit from being ended too
    // early.
    const struct {
        const char* what;
        bool watched;
        bool hadPoints;
        bool finished;
    } cases[] = {
        {"never emitted", true, false, false},
        {"had points, none left", true, true, true},
        {"not watched", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Particle> particle = makeParticle(smoke);
        ASSERT_FALSE(particle->hasLivePoints());
        particle->setFlags(PARTICLE_WATCH_END, c.watched);
        // Set by hand in place of a simulation that emitted points and lost them.
        particle->setFlags(PARTICLE_HAD_POINTS, c.hadPoints);
        // Several frames, so that an end which came only after a few updates would show.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(particle->frameUpdate(CurrentTime(), 0));
        EXPECT_EQ(particle->finished(), c.finished);
    }
    std::unique_ptr<Particle> burning = makeParticle(smoke);
    burning->setFlags(PARTICLE_WATCH_END, true);
    // List and live count are set together, as the simulation keeps them equal.
    burning->layer(0).points.resize(1);
    burning->layer(0).liveCount = 1;
    EXPECT_TRUE(burning->frameUpdate(CurrentTime(), 0));
    // The update itself notes that points were seen, which lets a later frame without points end
    // the effect.
    EXPECT_TRUE(burning->has(PARTICLE_HAD_POINTS));
    EXPECT_FALSE(burning->finished());
}

TEST_F(ParticleTest, TheSoundPlaysAtTheFirstEmittingFrameAndAgainAfterClearingTheLayers)
{
    ResourceEntry* sparks = provideEffect("sparks", "effect sparks\ntype system\nsound crackle\n"
                                                    "layer sparks\n  period 1\n  loop\n  emission-a 0 0 1 20\n"
                                                    "  life-a 2\n  life-b 2\n  max-points 50\n");
    ASSERT_NE(sparks, nullptr);
    std::unique_ptr<Particle> particle = makeParticle(sparks);
    // Drawing depends on the push, even with the layers built.
    EXPECT_FALSE(particle->render()) << "not pushed: not drawn";
    ASSERT_TRUE(particle->push());
    CurrentTime frame;
    // The three clocks move alike, so it does not matter which one a layer follows. Five frames of
    // 0.1 s cover half of the 1 s period, enough to emit.
    frame.game.delta = frame.world.delta = frame.real.delta = 0.1;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(particle->renderUpdate(frame, 0));
    EXPECT_TRUE(particle->has(PARTICLE_SIMULATING)) << "a detached particle culls itself";
    EXPECT_TRUE(particle->hasLivePoints());
    EXPECT_EQ(host.sounds, std::vector<std::string>{"crackle"}) << "once, as an effect sound";
    // Clearing restarts the layers and makes the sound due again, so the next emitting frame plays
    // it a second time.
    particle->clearLayers(CurrentTime());
    EXPECT_TRUE(particle->hasLivePoints()) << "the points stay";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(particle->renderUpdate(frame, 0));
    // Three more frames bring one more play, not three.
    EXPECT_EQ(host.sounds.size(), 2u);
    EXPECT_TRUE(particle->render()) << "active: its layers go to the batch";
    EXPECT_TRUE(particle->pop(false));
}

TEST_F(ParticleTest, OnlyAMoveOfMoreThanATenthAsksForRelightAndVisibility)
{
    // Each axis is compared with 0.1 by itself: the second row moves about 0.14 in a straight line
    // but no more than 0.1 on an axis, so it does not count. Exactly 0.1 is not enough either, and
    // the sign is ignored.
    const struct {
        Vector3 to;
        bool moved;
    } cases[] = {
        {{0.1f, 0.0f, 0.0f}, false},
        {{0.0f, -0.1f, 0.1f}, false},
        {{0.0f, 0.0f, 0.11f}, true},
        {{-0.5f, 0.0f, 0.0f}, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Particle> particle = Particle::createDetached(smoke, true, "p", &host);
        (void)particle->setPose(PoseMatrix::identity());
        // The starting pose may raise these flags too; they are cleared so that what is seen below
        // comes from the second pose.
        particle->setFlags(PARTICLE_RELIGHT_PENDING | PARTICLE_PVS_UPDATE_PENDING, false);
        EXPECT_TRUE(particle->setPose(PoseMatrix::translation(c.to)));
        EXPECT_EQ(particle->pose().origin, c.to) << "the pose is replaced in any case";
        EXPECT_EQ(particle->has(PARTICLE_RELIGHT_PENDING), c.moved);
        EXPECT_EQ(particle->has(PARTICLE_PVS_UPDATE_PENDING), c.moved);
        // The remembered origin follows only a counted move. After a small one it stays at zero
        // while the pose itself has gone on.
        EXPECT_EQ(particle->lastMoveOrigin(), c.moved ? c.to : Vector3{});
    }
}

TEST_F(ParticleTest, TheContextQueuesDrawnLayersByDrawOrderPlusSortKey)
{
    // Made with create and not createDetached, and with no scene.
    std::unique_ptr<Particle> near = Particle::create(smoke, true, nullptr, "near", &host);
    std::unique_ptr<Particle> far = Particle::create(smoke, true, nullptr, "far", &host);
    for (Particle* particle : {near.get(), far.get()}) {
        (void)particle->initialize(PoseMatrix::identity(), false);
        ASSERT_TRUE(particle->push());
        for (int32_t layer = 0; layer < particle->layerCount(); ++layer) {
            // Each layer gets a point, so that a layer missing from the queue is missing because
            // of its flags and not because it is empty.
            particle->layer(layer).points.resize(1);
            particle->layer(layer).liveCount = 1;
        }
    }
    ParticleContext* context = host.contexts.contextOf(smoke);
    ASSERT_NE(context, nullptr);
    // The frame's culling marks both drawn; the keys come from the flags
    // the layers set (the sort keys stay 0 without the scene-camera flag).
    for (Particle* particle : {near.get(), far.get()}) {
        particle->setFlags(PARTICLE_DRAWN, true);
        for (int32_t layer = 0; layer < particle->layerCount(); ++layer)
            particle->layer(layer).flags |= PARTICLE_LAYER_ACTIVE | PARTICLE_LAYER_POINTS_VISIBLE;
    }
    // Takes one layer of four out of the drawing.
    far->layer(0).flags &= ~PARTICLE_LAYER_POINTS_VISIBLE;
    near->sortKey = 100;
    context->prepareDraw();
    SortedKeyArray& list = render.queue().list(ParticleContext::DRAW_LIST);
    std::vector<std::vector<int32_t>> seen;
    for (int32_t e = 0; e < list.count(); ++e)
        for (const RenderItem& item : list.entry(e).items)
            seen.push_back({list.entry(e).key, item.modelIndex, item.element});
    // The test does not rely on the order in which the context keeps its particles, so it looks up
    // which index is which.
    const size_t nearIndex = context->instances()[0] == near.get() ? 0 : 1;
    const auto farIndex = static_cast<int32_t>(1 - nearIndex);
    const auto nearAt = static_cast<int32_t>(nearIndex);
    // Each row is key, particle index, layer. Layer 1 has draw order 1 and layer 0 has 3, so far
    // gives 0 + 1 = 1 and near gives 100 + 1 = 101 and 100 + 3 = 103. The list comes out in rising
    // order of key, not in the order of layers.
    EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{1, farIndex, 1}, {101, nearAt, 1}, {103, nearAt, 0}}))
        << "layer 0 of far has no visible point";
    // The queued items name particles by their index in the context, so they are dropped before
    // the pops change it.
    render.queue().list(ParticleContext::DRAW_LIST).emptyItems();
    EXPECT_TRUE(near->pop(false));
    EXPECT_TRUE(far->pop(false));
}

// The record as the engine writes it, for the refusal table.
std::string recordOf(const Particle& particle)
{
    MemoryStream out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a string.
    EXPECT_GT(particle.write(out), 0);
    return test::contentsOf(out);
}

TEST_F(ParticleTest, TheSavedRecordComesBackAsWritten)
{
    std::unique_ptr<Particle> particle = makeParticle(smoke, "chimney");
    // The values here and below differ from a new particle's, so a field that was not read back
    // would show.
    particle->auxName = "aux";
    particle->pvsIndex = 4;
    particle->setFlags(PARTICLE_PAUSED | PARTICLE_WATCH_END, true);
    particle->layer(1).points.resize(2);
    particle->layer(1).liveCount = 2;
    (void)particle->setPose(PoseMatrix::translation({5.0f, 0.0f, 0.0f}));
    // Pushed before it is written, to show below that a loaded particle does not come back as
    // pushed.
    ASSERT_TRUE(particle->push());
    const std::string bytes = recordOf(*particle);

    // Starts nameless and without layer states; both come from the record.
    std::unique_ptr<Particle> loaded = Particle::createDetached(smoke, false, "", &host);
    MemoryStream in = test::memoryStreamOf(bytes);
    // The return value is the number of bytes read, so equality means nothing of the record was
    // left over.
    EXPECT_EQ(loaded->read(in), static_cast<int32_t>(bytes.size())) << log->lastText();
    EXPECT_EQ(loaded->name(), "chimney");
    EXPECT_EQ(loaded->auxName, "aux");
    EXPECT_EQ(loaded->pvsIndex, 4);
    EXPECT_EQ(loaded->pose().origin, (Vector3{5.0f, 0.0f, 0.0f}));
    // The move test starts from the loaded place, not from zero.
    EXPECT_EQ(loaded->lastMoveOrigin(), (Vector3{5.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(loaded->has(PARTICLE_PAUSED | PARTICLE_WATCH_END | PARTICLE_PLACED | PARTICLE_PVS_UPDATE_PENDING));
    EXPECT_FALSE(loaded->pushed()) << "pushing is the scene's after a load";
    ASSERT_EQ(loaded->layerCount(), 2);
    EXPECT_EQ(loaded->layer(1).liveCount, 2);
    EXPECT_EQ(recordOf(*loaded).size(), bytes.size());
    EXPECT_TRUE(particle->pop(false));
}

TEST_F(ParticleTest, ARecordIsOutsideInput)
{
    std::unique_ptr<Particle> particle = makeParticle(smoke, "chimney");
    const std::string good = recordOf(*particle);
    // name length, name (7), placement (108), aux length, aux (0), index,
    // flags, layer count.
    const size_t auxAt = 2 + 7 + 108;
    // The offsets hold for this record alone, with a seven-letter name and an empty aux name: the
    // aux length lies at 2 + 7 + 108 = 117 and the layer count at 117 + 2 + 4 + 4 = 127.
    const size_t countAt = auxAt + 2 + 4 + 4;
    // For the name lengths, which take two bytes. The bytes are copied in because a field at an
    // odd offset cannot be written through a typed pointer.
    auto patched16 = [&good](size_t at, uint16_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    // For the layer count, which takes four bytes.
    auto patched32 = [&good](size_t at, int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    // Names may have 127 characters, so 128 is the first length refused. The layer count must
    // equal the effect's 2, so one less is refused like one more. The cuts fall at byte 40, inside
    // the placement that runs from 9 to 117, and 100 bytes into the first layer.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a name of 200 characters", patched16(0, 200)},
        {"an aux name of 128 characters", patched16(auxAt, 128)},
        {"one layer fewer than the effect", patched32(countAt, 1)},
        {"one layer more than the effect", patched32(countAt, 3)},
        {"a hostile layer count", patched32(countAt, 0x7fffffff)},
        {"cut inside the placement", good.substr(0, 40)},
        {"cut inside a layer", good.substr(0, countAt + 4 + 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Particle> loaded = Particle::createDetached(smoke, true, "before", &host);
        MemoryStream in = test::memoryStreamOf(c.bytes);
        EXPECT_LT(loaded->read(in), 0);
        // A refused read may leave some layers behind but not more than the effect has, even when
        // the record claims 0x7fffffff.
        EXPECT_LE(loaded->layerCount(), 2);
    }
    std::unique_ptr<Particle> empty = Particle::createDetached(fine, true, "before", &host);
    MemoryStream in = test::memoryStreamOf(good);
    EXPECT_LT(empty->read(in), 0) << "an effect of one layer refuses a record of two";
    // The message carries the name from the record, while the particle keeps its own: the name is
    // read early but taken over only when the record is accepted.
    EXPECT_TRUE(logged("Can't read particle [chimney]: 2 saved layers, the effect [fine] has 1"));
    EXPECT_EQ(empty->name(), "before") << "a refused record leaves the name";
}

TEST_F(ParticleTest, CompilingLeavesThePlaceholderOnlyInsideTheDataFolders)
{
    ParticleDataManager* particles = sceneKinds.particles();
    ASSERT_NE(particles, nullptr);
    test::TempDir dir;
    dir.write("data/keep.effect", "authored");
    const std::filesystem::path before = std::filesystem::current_path();
    // Relative targets are resolved from the current folder, so the data folder is made current
    // for the loop.
    std::filesystem::current_path(dir.file("data"));
    // The form of the target decides, not where it leads: "sub/../keep.effect" and the full path
    // both point inside the data folder and are refused all the same, as are a climb out of it and
    // a drive prefix.
    const struct {
        std::string target;
        bool written;
    } cases[] = {
        {"made.effect", true},
        {"sub/../keep.effect", false},
        {"../keep.effect", false},
        {dir.file("data/keep.effect"), false},
        {"c:keep.effect", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(particles->compile("smoke.xls", c.target, "smoke"), c.written);
        if (!c.written) {
            EXPECT_EQ(log->lastText(),
                "Particle: Can't open file [" + c.target + "]: the target is outside the data folders");
        }
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow. The loop uses EXPECT, so a failed check does not skip this line.
    std::filesystem::current_path(before);
    // Compiling writes a fixed placeholder text here, not a compiled effect.
    EXPECT_EQ(dir.read("data/made.effect"), ParticleDataManager::PLACEHOLDER_TEXT);
    EXPECT_EQ(dir.read("data/keep.effect"), "authored") << "a refused target is not touched";
}

} // namespace
} // namespace kv
