// A model speaking a line: its voice in the scene, the lips following the
// world clock, the end of the line, and the morph's saved block.
#include "AnimationFixture.h"
#include "MorphFiles.h"

#include "core/stream/MemoryStream.h"
#include "model/ModelMorph.h"
#include "model/ModelMorphBlock.h"
#include "model/anim/MorphDataManager.h"
#include "support/LoggedTexts.h"
#include "support/PackageGame.h"

#include <cstring>

namespace kv::test {
namespace {

// Sets the world and game clocks to the same moment.
CurrentTime worldAt(double seconds)
{
    CurrentTime time;
    time.world.time = seconds;
    time.game.time = seconds;
    return time;
}

// A model in a fake scene with two ready tracks, "keeper_hello" of 2 seconds and "keeper_bye" of 1
// second. The tests start lines with voice() and move the lips by stepping the world clock.
class ModelMorphTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        scene.morphManager = &morphs;
        // Four frames a second: A rises 0, 0.1, 0.2 ... and E falls from 1.
        addTrack("keeper_hello", risingTable(8, 4, 1));
        // Four frames at four a second last 1 second, half of "keeper_hello", so a returned length
        // tells the two tracks apart.
        addTrack("keeper_bye", risingTable(4, 4, 1));
        scene.voiceSeconds = 2.0;
        ASSERT_TRUE(model->push());
    }
    // The manager below is a member of this class and is destroyed before the base fixture's
    // members, so the model has to let go of its morph while the track still exists.
    void TearDown() override
    {
        if (model->pushed || model->morph())
            (void)model->releaseMorph();
    }

    // Fills the entry by hand and marks its header and data as present, so that the track counts
    // as loaded without a file behind it.
    void addTrack(const std::string& name, const MorphFrameTable& table)
    {
        ResourceEntry* entry = morphs.findOrCreate(name, false);
        ASSERT_NE(entry, nullptr);
        entry->slot().setData(trackOf(table));
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
    }
    const std::array<float, 8>& weights() const { return model->animation.skeleton.morphWeights; }
    void simulateAt(double seconds) { (void)model->simulate(worldAt(seconds), 0); }

    MorphDataManager morphs{context};
};

TEST_F(ModelMorphTest, TheLipsFollowTheLineUntilTheVoiceEnds)
{
    EXPECT_FLOAT_EQ(model->voice("keeper_hello"), 2.0f);
    EXPECT_EQ(scene.voices, (std::vector<std::string>{"keeper_hello"})) << "the voice is the track's sound file";
    ASSERT_TRUE(scene.hasVoiceSound("hero.morph"));
    EXPECT_TRUE(model->test_voice());

    // The first step after voice() fixes the start of the line at 100.0, and later steps are
    // measured from there.
    simulateAt(100.0);
    EXPECT_FLOAT_EQ(weights()[0], 0.0f) << "the line starts at the first step";
    EXPECT_FLOAT_EQ(weights()[4], 1.0f);
    // 0.625 seconds at four frames a second is frame 2.5: A lies between 0.2 and 0.3, E between
    // 0.8 and 0.7.
    simulateAt(100.625);
    EXPECT_NEAR(weights()[0], 0.25f, 1e-6) << "halfway between the third and fourth frames";
    EXPECT_NEAR(weights()[4], 0.75f, 1e-6);
    EXPECT_NE(model->flags & ModelFlag::FORCE_SKINS, 0u) << "the skins follow the face";

    // The track is over while the voice still speaks: the lips rest and the
    // morph plays on.
    simulateAt(102.0);
    for (const float weight : weights())
        EXPECT_EQ(weight, 0.0f);
    EXPECT_TRUE(model->test_voice());
    // Stands for the scene's sound running out. Until then the end of the track alone does not
    // stop the morph.
    scene.voiceSounds["hero.morph"].playing = false;
    simulateAt(102.1);
    EXPECT_FALSE(model->test_voice()) << "the morph stops once its voice has ended";
    EXPECT_FALSE(scene.hasVoiceSound("hero.morph")) << "and its sound goes";
    ASSERT_NE(model->morph(), nullptr) << "it stays with the model, silent";
}

TEST_F(ModelMorphTest, ALineBegunAsTheWorldClockStartsMovesOn)
{
    ASSERT_GT(model->voice("keeper_hello"), 0.0f);
    simulateAt(0.0);
    simulateAt(0.25);
    // 0.25 seconds is frame 1, weight 0.1. If a start of 0 were taken for "not started yet", this
    // step would begin the line again and the weight would be 0.
    EXPECT_NEAR(weights()[0], 0.1f, 1e-6) << "a start at world time 0 is the line's beginning, not a new one";
    simulateAt(0.5);
    EXPECT_NEAR(weights()[0], 0.2f, 1e-6);
}

TEST_F(ModelMorphTest, AVoiceIsReplacedStoppedOrRefused)
{
    EXPECT_GT(model->voice("keeper_hello"), 0.0f);
    // One step puts channel 4 at 1, so the zero weights checked after the second voice are a real
    // change.
    simulateAt(10.5);
    // The scene's recording lasts 2 seconds, yet the answer is the track's 4 / 4 = 1 second.
    EXPECT_FLOAT_EQ(model->voice("keeper_bye"), 1.0f) << "the length is the track's";
    ASSERT_NE(model->morph(), nullptr);
    EXPECT_EQ(model->morph()->name(), "keeper_bye") << "the second voice replaced the first";
    // The sound is kept under the model's name, "hero.morph", so a second line takes the place of
    // the first instead of sounding beside it.
    EXPECT_EQ(scene.voiceSounds.size(), 1u);
    for (const float weight : weights())
        EXPECT_EQ(weight, 0.0f) << "a new line starts from rest";

    simulateAt(11.0);
    model->stop_voice();
    EXPECT_FALSE(model->test_voice());
    // An explicit stop removes the morph, unlike a line that runs out, whose silent morph stays
    // with the model.
    EXPECT_EQ(model->morph(), nullptr);
    EXPECT_TRUE(scene.voiceSounds.empty());
    for (const float weight : weights())
        EXPECT_EQ(weight, 0.0f) << "stopping rests every channel at once";

    // A scene that makes no voice still moves the lips.
    scene.playsVoices = false;
    EXPECT_FLOAT_EQ(model->voice("keeper_bye"), 1.0f);
    EXPECT_TRUE(model->test_voice());
    model->stop_voice();

    log->clear();
    // No track has this name, so the line fails before a morph exists and the length is 0.
    EXPECT_EQ(model->voice("ghost"), 0.0f);
    EXPECT_TRUE(logged("leap morpher[ghost]: resource is invalid"));
    EXPECT_EQ(loggedTexts(log.get()).back(), "Fail to create morph [ghost] for object [hero]");
    EXPECT_EQ(model->morph(), nullptr);

    // A track that cannot be loaded takes back the voice it started, so the
    // model's next line can make its own.
    scene.playsVoices = true;
    ResourceEntry* lost = morphs.findOrCreate("lost", false);
    ASSERT_NE(lost, nullptr);
    // The entry no longer counts as unavailable but has no data. The line therefore gets further
    // than "ghost": the morph is created and playing it fails, which is why the message differs.
    lost->slot().clearFlags(SLOT_UNAVAILABLE);
    log->clear();
    EXPECT_EQ(model->voice("lost"), 0.0f);
    EXPECT_EQ(loggedTexts(log.get()).back(), "Can't play morph [lost] for model [hero]");
    EXPECT_TRUE(scene.voiceSounds.empty());
    EXPECT_EQ(model->morph(), nullptr);
    // A voice left behind under "hero.morph" by the failed line would stand in the way here.
    EXPECT_GT(model->voice("keeper_hello"), 0.0f);
    EXPECT_TRUE(scene.hasVoiceSound("hero.morph"));
    model->stop_voice();

    log->clear();
    ASSERT_TRUE(model->setVisible(false, -1.0f));
    // The track itself is in order. The line is refused because the model is hidden.
    EXPECT_EQ(model->voice("keeper_hello"), 0.0f);
    EXPECT_TRUE(logged("Can't play voice [keeper_hello] invisible object [hero]"));
}

TEST_F(ModelMorphTest, AVoicesStopHandlerMayGiveTheModelItsNextLine)
{
    // The handler runs while the stopped morph is still being released: the
    // next line must neither free it nor go with it.
    int32_t handled = 0;
    scene.onVoiceDeleted = [this, &handled](const std::string&) {
        // Only the first deleted voice is answered with a new line, so the handler cannot keep
        // starting lines.
        if (handled++ == 0) {
            EXPECT_FLOAT_EQ(model->voice("keeper_bye"), 1.0f);
        }
    };
    EXPECT_GT(model->voice("keeper_hello"), 0.0f);
    model->stop_voice();
    // A plain stop leaves no morph, so the one found here is the line the handler started.
    ASSERT_NE(model->morph(), nullptr);
    EXPECT_EQ(model->morph()->name(), "keeper_bye");
    EXPECT_TRUE(model->test_voice());
    EXPECT_TRUE(scene.hasVoiceSound("hero.morph"));

    // The line's end, found by the model's step, runs the handler too.
    scene.onVoiceDeleted = [this](const std::string&) { (void)model->voice("keeper_hello"); };
    scene.voiceSounds["hero.morph"].playing = false;
    // This step sets the start. At 3.0 the line is 2 seconds in, past the 1 second of
    // "keeper_bye", and its voice is already silent, so the step ends it and the handler starts
    // the next.
    simulateAt(1.0);
    simulateAt(3.0);
    ASSERT_NE(model->morph(), nullptr);
    EXPECT_EQ(model->morph()->name(), "keeper_hello");
    // Left in place, the handler could start another line while TearDown releases the morph.
    scene.onVoiceDeleted = nullptr;
}

TEST_F(ModelMorphTest, AVoiceOfAnotherLengthThanItsTrackIsReported)
{
    addTrack("long", risingTable(431));
    const std::string mismatch = "The [long] Lip file (5.0 sec) and Voice file (5.2 sec) has DIFFERENT durations";
    const struct {
        double voice;
        bool reported;
    } cases[] = {{5.2, true}, {5.1, false}, {5.004, false}, {4.8, true}};
    // The track lasts about 5.004 seconds. 5.1 is off by 0.096 and passes, 5.2 by 0.196 and 4.8 by
    // 0.204 are reported, so a small difference is allowed and both directions count.
    for (const auto& c : cases) {
        log->clear();
        scene.voiceSeconds = c.voice;
        EXPECT_NEAR(model->voice("long"), 5.004f, 1e-3) << c.voice << ": the line plays regardless";
        EXPECT_EQ(log->recordCount() > 0, c.reported) << c.voice;
        if (c.voice == 5.2) {
            EXPECT_TRUE(logged(mismatch));
        }
    }
}

TEST_F(ModelMorphTest, APushedMorphIsHeldByItsTrackUntilItGoes)
{
    ASSERT_GT(model->voice("keeper_hello"), 0.0f);
    ResourceEntry* entry = morphs.find("keeper_hello");
    ASSERT_NE(entry, nullptr);
    // The pushed morph is the track's one owner. A pop takes it off the list but keeps the morph
    // object, so the next push can register the same morph again.
    EXPECT_EQ(entry->owners().count(), 1);
    EXPECT_TRUE(model->pop(false));
    EXPECT_FALSE(model->morph()->pushed());
    EXPECT_FALSE(model->test_voice()) << "a pop stops the line";
    EXPECT_FALSE(entry->hasOwners());
    EXPECT_TRUE(model->push());
    EXPECT_TRUE(model->morph()->pushed());
    EXPECT_EQ(entry->owners().count(), 1);
    (void)model->releaseMorph();
    EXPECT_FALSE(entry->hasOwners());
}

// A dialog names its voice "group\name": the track comes from the group's
// subfolder of the packed folder, and the recording asked of the scene has
// the same name.
TEST_F(ModelMorphTest, AVoiceNamedGroupBackslashNamePlaysFromThePackages)
{
    PackageGame game{"[data#.pak]\nmorph.lip >> anims\n"};
    // The lengths, 2 seconds here and 1 second for "keeper_hello", show which of the two files
    // answered a name.
    game.loose("anims/keeper/hello.lip", lipBytes(risingTable(8, 4, 1)));
    game.loose("anims/keeper_hello.lip", lipBytes(risingTable(4, 4, 1)));
    game.loose("anims/keeper/deeper/bye.lip", lipBytes(risingTable(4, 4, 1)));
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    ResourceContext packaged{*game.db, loadingLock, clocks};
    MorphDataManager packagedMorphs{packaged};
    scene.morphManager = &packagedMorphs;
    // Only one backslash between group and name is accepted. A slash, a group in capitals or a
    // second level gives no line, although "keeper/deeper/bye.lip" is in the package.
    const struct {
        const char* name;
        float seconds; // 0: not spoken
    } cases[] = {
        {"keeper\\hello", 2.0f},
        {"keeper_hello", 1.0f},
        {"keeper/hello", 0.0f},
        {"KEEPER\\hello", 0.0f},
        {"keeper\\deeper\\bye", 0.0f},
    };
    for (const auto& c : cases) {
        scene.voices.clear();
        EXPECT_FLOAT_EQ(model->voice(c.name), c.seconds) << c.name;
        EXPECT_EQ(model->test_voice(), c.seconds > 0.0f) << c.name;
        if (c.seconds > 0.0f) {
            EXPECT_EQ(scene.voices, (std::vector<std::string>{c.name})) << "the recording of the same name";
            ASSERT_NE(model->morph(), nullptr);
            EXPECT_EQ(model->morph()->name(), c.name);
        } else {
            // The track is looked up before the scene is asked for a recording, so a refused name
            // asks for none.
            EXPECT_TRUE(scene.voices.empty()) << c.name;
            EXPECT_EQ(loggedTexts(game.log.get()).back(),
                      std::string("Fail to create morph [") + c.name + "] for object [hero]");
        }
        // The tracks go with this test's manager: the model lets go first.
        (void)model->releaseMorph();
    }
    // The packaged manager ends with this test, so the scene must not go on pointing at it.
    scene.morphManager = &morphs;
}

// The morph's block as the model's record writes it.
std::string morphBlock(const ModelMorph* morph)
{
    MemoryStream out;
    EXPECT_GE(ModelMorphBlock::write(out, morph), 0);
    return contentsOf(out);
}

TEST_F(ModelMorphTest, ARestoredMorphGoesOnWhereTheSaveLeftIt)
{
    ASSERT_GT(model->voice("keeper_hello"), 0.0f);
    simulateAt(50.0);
    // The line is 0.625 seconds old when it is saved, at frame 2.5.
    simulateAt(50.625);
    const std::array<float, 8> saved = weights();
    const std::string block = morphBlock(model->morph());

    std::unique_ptr<ModelMorph> restored;
    MemoryStream in = memoryStreamOf(block);
    EXPECT_EQ(ModelMorphBlock::read(in, *model, restored), static_cast<int32_t>(block.size()));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->name(), "keeper_hello");
    EXPECT_TRUE(restored->playing());
    EXPECT_FALSE(restored->pushed()) << "the model's push registers it again";
    // The start is saved relative to the clock: 50.0 - 50.625 = -0.625.
    EXPECT_DOUBLE_EQ(restored->start, -0.625);
    ASSERT_TRUE(restored->push());
    MorphFrame out{};
    // The first update adds its own time, 900 - 0.625 = 899.375, so the line is again 0.625
    // seconds old although the clock has jumped.
    ASSERT_TRUE(restored->update(worldAt(900.0), out));
    EXPECT_EQ(out, saved) << "the lips go on from the saved moment";
    restored->flags &= ~ModelMorph::MORPH_PLAYING;
    restored->pop();

    // A line saved before its first step keeps its relative start.
    model->stop_voice();
    // No step follows, so the line has not yet taken a start from the clock when it is written.
    ASSERT_GT(model->voice("keeper_bye"), 0.0f);
    MemoryStream early = memoryStreamOf(morphBlock(model->morph()));
    EXPECT_GT(ModelMorphBlock::read(early, *model, restored), 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_DOUBLE_EQ(restored->start, ModelMorph::LATEST_SAVED_START);
}

TEST_F(ModelMorphTest, AMorphBlockIsReadOnlyAsFarAsItHolds)
{
    ASSERT_GT(model->voice("keeper_hello"), 0.0f);
    simulateAt(1.0);
    const std::string good = morphBlock(model->morph());
    const std::string none = morphBlock(nullptr);
    // Without a morph the block is this one number and nothing after it.
    EXPECT_EQ(none, int32Bytes(2048));

    std::string badMarker = good;
    badMarker.replace(0, 4, int32Bytes(512));
    std::string longName = good;
    // A block holds a four-byte marker, one byte for the name's length, the name, then the rest.
    // Byte 4 is that length and has to be read as unsigned, or 200 would come out negative.
    longName[4] = static_cast<char>(200);
    std::string ghost = good;
    // Five letters replace five, turning "keeper_hello" into "ghostr_hello", so the length byte
    // still fits.
    ghost.replace(5, 5, "ghost");
    // The block of a morph whose track had gone before the save: no name.
    std::string nameless = good.substr(0, 4) + std::string(1, '\0') + good.substr(5 + model->morph()->name().size());
    const struct {
        std::string bytes;
        // A lost or nameless track still counts as a full read, so whatever follows the block in a
        // save is read from the right place.
        int32_t result; // 0: every byte read
        bool morph;
        const char* logged;
        const char* what;
    } cases[] = {
        {none, 0, false, nullptr, "no morph"},
        {good, 0, true, nullptr, "a morph"},
        {badMarker, -1, false, "Morph save is invalid", "another marker"},
        {longName, -1, false, "Can't read model morph: name of 200 bytes", "a name above 127 bytes"},
        {ghost, 0, false, "leap morpher[ghostr_hello]: resource is invalid",
            "a track the game no longer has: the block is still read"},
        {nameless, 0, false, "Fail to create morph [] for object [hero]", "a nameless morph: no entry is made"},
        {good.substr(0, good.size() - 3), -1, false, nullptr, "cut in the start"},
        {good.substr(0, 7), -1, false, nullptr, "cut in the name"},
        {"", -1, false, nullptr, "empty"},
    };
    for (const auto& c : cases) {
        log->clear();
        // The read starts with a morph already in the pointer, so the cases that expect none also
        // show that the old one is dropped, even when the read fails.
        std::unique_ptr<ModelMorph> read = ModelMorph::create(*morphs.find("keeper_bye"), *model);
        MemoryStream in = memoryStreamOf(c.bytes);
        const int32_t result = ModelMorphBlock::read(in, *model, read);
        if (c.result == 0) {
            EXPECT_EQ(result, static_cast<int32_t>(c.bytes.size())) << c.what;
        } else {
            EXPECT_LT(result, 0) << c.what;
        }
        EXPECT_EQ(read != nullptr, c.morph) << c.what;
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged)) << c.what;
        }
    }
    // Looking up the empty name must not have left an entry in the manager.
    EXPECT_EQ(morphs.find(""), nullptr) << "no nameless track entry";
}

} // namespace
} // namespace kv::test
