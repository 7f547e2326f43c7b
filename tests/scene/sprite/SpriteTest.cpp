// The sprite: its element states against its model (which show from the
// start, finding them by name), showing and hiding it with the textures of
// its shown elements and its resource's render context, the context's
// screen test, the hidden lists, and its saved record read as outside input.
// Sprite files come from kvscene's plain sprite description; the element
// textures are the renderer's procedural ones, except one that is missing
// and one element that names none.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/CameraCoreRecord.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/Sprite.h"
#include "scene/sprite/SpriteContexts.h"
#include "scene/sprite/SpriteHost.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// A small chart of six elements is compiled into a sprite resource, sprites are made on it, and
// each test drives them and compares their state with the exact texts in the log. A sprite reaches
// the renderer through its host: showing it pushes it, which makes a context for the resource,
// puts one object in the render queue and registers the textures of the shown elements, and hiding
// it undoes this. The record tests write a sprite to bytes, read them into a sprite made without
// initialize, and damage single fields at known offsets. Sprites are made on the shared resource
// and host, which is why several tests check that no owner or context stays behind.
constexpr const char* CHART_SOURCE = "element background procwhitemap\n"
                                     "element bg-sky procwhitemap\n"
                                     "element door procwhitemap\n"
                                     "element bgdoor procwhitemap\n"
                                     "element route no-such-texture\n"
                                     "element mark\n";
// Counts the lines of CHART_SOURCE, and the indexes below are zero-based positions in it, so
// adding or moving an element there means changing these as well. Some expected log texts also
// spell the numbers out, such as "Expected 6" and "element [4]".
constexpr int32_t CHART_ELEMENTS = 6;
constexpr int32_t DOOR = 2;
constexpr int32_t ROUTE = 4;
constexpr int32_t MARK = 5;

// Answers the sprite's questions from the fixture's render core and from two plain fields, so a
// test changes the camera by assignment. Destroying it while a sprite is still pushed is allowed
// and has a test of its own below.
struct TestSpriteHost final : SpriteHost {
    explicit TestSpriteHost(RenderCore& core) : render(core) {}
    RenderQueue* spriteQueue() override { return &render.queue(); }
    TextureManager* spriteTextures() override { return &render.textures(); }
    SpriteContexts& spriteContexts() override { return contexts; }
    int32_t cameraKind() const override { return camera; }
    int32_t modeCameraKind() const override { return mode; }

    // Held by reference, so the render core has to outlive the host.
    RenderCore& render;
    int32_t camera = CK_SCREEN;
    // Counts only while camera is CK_FOLLOW_MODE, so the tests that stay on the screen camera
    // leave it at -1.
    int32_t mode = -1;
    // Declared last, so it is built after the fields above and destroyed before them, while the
    // host can still answer for its queue and textures.
    SpriteContexts contexts{*this};
};

class SpriteTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        // The steps depend on one another, and the && chain stops at the first that fails. A fatal
        // failure here makes the test framework skip the test body, so the tests may use the
        // device and chart unchecked.
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        chart = provideSprite("chart", test::compiledSprite(CHART_SOURCE));
        ASSERT_NE(chart, nullptr);
    }

    // Gives a null pointer when Sprite::create refuses the resource, which is why callers assert
    // on the result first. The tests that load a record call create themselves and leave
    // initialize out, because read brings the name and the pose.
    std::unique_ptr<Sprite> makeSprite(const std::string& name = "chart")
    {
        std::unique_ptr<Sprite> made = Sprite::create(chart, true, nullptr, name, &host);
        // Three different offsets make a lost or mixed-up axis visible when the record test
        // compares the loaded pose with this one.
        if (made)
            made->initialize(PoseMatrix::translation(Vector3{1.0f, 2.0f, 3.0f}));
        return made;
    }
    // Compares whole texts, so a leading space or a changed index makes the match fail. It looks
    // through everything logged since the last clear and tells nothing about order or repeats.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    static std::string recordOf(const Sprite& sprite)
    {
        // The check below is an EXPECT because an ASSERT returns without a value and does not
        // compile in a function that returns one. After a failure the caller still gets whatever
        // bytes were written.
        MemoryStream out;
        EXPECT_GT(sprite.write(out), 0);
        return test::contentsOf(out);
    }
    // Passes on what read answers: the number of bytes used up when the record is accepted, a
    // negative number when it is refused.
    int32_t readInto(Sprite& sprite, const std::string& bytes)
    {
        MemoryStream in = test::memoryStreamOf(bytes);
        return sprite.read(in);
    }

    ScopedLogger log;
    ResourceEntry* chart = nullptr;
    // As the last member it is destroyed first, while the logger and the fixture's render core are
    // still there.
    TestSpriteHost host{render};
};

// Three lookups with different rules: the start state comes from the element names, findElement
// ignores case, and isElementVisible matches a prefix with its case.
TEST_F(SpriteTest, TheBackgroundAndItsPartsShowFromTheStartAndElementsAreFoundInAnyCase)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->elementCount(), CHART_ELEMENTS);
    // bgdoor stays hidden although it begins with "bg", so those two letters alone do not make an
    // element a part of the background.
    const bool startsShown[CHART_ELEMENTS] = {true, true, false, false, false, false};
    for (int32_t i = 0; i < CHART_ELEMENTS; ++i) {
        EXPECT_EQ(sprite->element(i).shown(), startsShown[i]) << i;
        EXPECT_EQ(sprite->element(i).index, i);
    }
    EXPECT_FALSE(sprite->visible()) << "a sprite starts hidden";
    struct Find {
        const char* name;
        int32_t index;
    };
    // An empty name finds nothing here, whereas an empty prefix below matches every element.
    for (const Find& c : {Find{"Door", DOOR}, Find{"DOOR", DOOR}, Find{"bg-sky", 1}, Find{"window", -1},
             Find{"", -1}}) {
        EXPECT_EQ(sprite->findElement(c.name), c.index) << c.name;
    }
    // The answer has three values: 1 when at least one matching element is shown, 0 when elements
    // match but none is shown, -1 when none matches. For "bg" the matches are background-free:
    // bg-sky is shown and bgdoor hidden, which gives 1.
    struct Prefix {
        const char* prefix;
        int32_t answer;
        const char* why;
    };
    for (const Prefix& c : {Prefix{"bg", 1, "bg-sky is shown"}, Prefix{"door", 0, "door is hidden"},
             Prefix{"Door", -1, "prefixes keep their case"}, Prefix{"", 1, "every element"},
             Prefix{nullptr, 1, "every element"}, Prefix{"x", -1, "none matches"}}) {
        EXPECT_EQ(sprite->isElementVisible(c.prefix), c.answer) << c.why;
    }
}

// Follows one element through the two separate states it has: shown, which the caller sets and
// which outlasts hiding the sprite, and registered, which holds only while the sprite is pushed.
TEST_F(SpriteTest, AnElementShownWhileTheSpriteIsHiddenRegistersItsTextureAtTheNextPush)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->elementShow("Door"));
    const SpriteElementState& door = sprite->element(DOOR);
    EXPECT_TRUE(door.shown());
    EXPECT_TRUE(door.ambience());
    EXPECT_FALSE(door.registered()) << "the sprite is not pushed";
    // False here means that nothing changed; the element stays shown.
    EXPECT_FALSE(sprite->elementShow("door")) << "shown already";

    log->clear();
    // Taken after the clear and compared at the end as a difference, so the check holds whatever
    // the count was before this point.
    const int32_t errorsBefore = log->errorCount();
    // Becoming visible includes the push. Elements 0, 1 and 2 are shown by now and get their
    // textures; route is still hidden, so its unknown texture is not asked for and no error is
    // logged.
    ASSERT_TRUE(sprite->setVisible(true));
    EXPECT_TRUE(logged("Show sprite chart"));
    EXPECT_TRUE(sprite->pushed());
    for (int32_t i = 0; i < CHART_ELEMENTS; ++i)
        EXPECT_EQ(sprite->element(i).registered(), sprite->element(i).shown()) << i;
    EXPECT_NE(sprite->element(DOOR).texture.handler(), nullptr);
    // Contexts are looked up by resource and list the sprites pushed on it, here just this one.
    const SpriteContext* context = host.contexts.contextOf(chart);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->kind(), SpriteContext::KIND);
    EXPECT_EQ(context->instances(), std::vector<Sprite*>{sprite.get()});
    EXPECT_EQ(render.queue().objectCount(), 1);

    // While pushed, textures follow the elements at once.
    EXPECT_TRUE(sprite->elementHide("door"));
    // Hiding an element of a pushed sprite drops its registration at once, without waiting for the
    // sprite to be popped.
    EXPECT_FALSE(sprite->element(DOOR).registered());
    EXPECT_FALSE(sprite->element(DOOR).ambience());
    EXPECT_TRUE(sprite->elementShow("door"));
    EXPECT_TRUE(sprite->element(DOOR).registered());

    // Hidden: popped, textures gone, the shown bits stay.
    ASSERT_TRUE(sprite->setVisible(false));
    EXPECT_FALSE(sprite->pushed());
    // The context goes when its only sprite is popped, so a pointer taken from contextOf must not
    // be kept across a hide.
    EXPECT_EQ(host.contexts.contextOf(chart), nullptr);
    EXPECT_EQ(render.queue().objectCount(), 0);
    EXPECT_TRUE(sprite->element(DOOR).shown());
    EXPECT_FALSE(sprite->element(DOOR).registered());
    EXPECT_EQ(log->errorCount(), errorsBefore) << log->lastText();
}

// The cases run in the order listed on one sprite, and each starts from the state the one before
// left. Moving a case can change what the next one logs.
TEST_F(SpriteTest, RefusedPushesPopsAndElementCallsAreLogged)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    struct Case {
        const char* what;
        bool (*call)(Sprite&, RenderCore&);
        bool result;
        const char* message;
    };
    const Case cases[] = {
        {"push while hidden", [](Sprite& s, RenderCore&) { return s.push(); }, false,
            "Can't push invisible sprite: push only at visible phase"},
        {"pop before a push", [](Sprite& s, RenderCore&) { return s.pop(true); }, false,
            "Can't pop sprite [chart]: push first"},
        {"push while the queue walks",
            [](Sprite& s, RenderCore& r) {
                (void)r.queue().setLocked(true);
                // The result is kept until the queue is unlocked again; a lock left on would make
                // the pushes of the following cases fail as well. Whatever setVisible answers, the
                // sprite must not end up pushed.
                const bool shown = s.setVisible(true);
                (void)r.queue().setLocked(false);
                return shown && s.pushed();
            },
            false, "Can't push sprite [chart] (chart): render context locked"},
        {"push twice",
            [](Sprite& s, RenderCore&) {
                (void)s.setVisible(false);
                (void)s.setVisible(true);
                // The hide before it clears what the locked case left, so that the show makes a
                // real push and this direct call is the second one.
                return s.push();
            },
            false, "Can't push object [chart] twice"},
        {"show a missing element", [](Sprite& s, RenderCore&) { return s.elementShow("window"); }, false,
            "ELEMENT_SHOW: Can't find element with name [window] in sprite [chart]"},
        {"hide a missing element", [](Sprite& s, RenderCore&) { return s.elementHide("window"); }, false,
            "ELEMENT_HIDE: Can't find element with name [window] in sprite [chart]"},
        {"ask a missing element", [](Sprite& s, RenderCore&) { return s.elementVisible("window"); }, false,
            "ELEMENT_VISIBLE: Can't find element with name [window] in sprite [chart]"},
        {"a missing texture", [](Sprite& s, RenderCore&) { return s.elementShow("route"); }, true,
            "Fail push sprite [chart.route]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        EXPECT_EQ(c.call(*sprite, render), c.result);
        EXPECT_TRUE(logged(c.message)) << log->lastText();
    }
    // A texture that cannot be found does not undo the show: elementShow answered true, the shown
    // bit is set, and only the registration is absent.
    EXPECT_TRUE(sprite->element(ROUTE).shown());
    EXPECT_FALSE(sprite->element(ROUTE).registered());
    log->clear();
    // Hiding still succeeds although one element cannot be popped; the failure appears only in the
    // log.
    ASSERT_TRUE(sprite->setVisible(false));
    // The missing texture was never registered: its pop says so.
    EXPECT_TRUE(logged("Can't pop sprite [chart] element [4]: register first"));
    EXPECT_TRUE(logged(" Can't pop 4 element from sprite [chart]"));
    log->clear();
    ASSERT_TRUE(sprite->setVisible(false));
    EXPECT_EQ(log->recordCount(), 0) << "hiding a hidden sprite says nothing";
}

// isVisible asks the host anew at each call, so changing the two fields is enough to change the
// answer. CK_SCREEN gives true directly, and CK_FOLLOW_MODE passes the question on to the mode's
// kind, which has to be CK_SCREEN.
TEST_F(SpriteTest, TheContextIsVisibleOnlyOnAScreenCamera)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->setVisible(true));
    // Stays valid through the loop because the sprite is not hidden before the test ends.
    const SpriteContext* context = host.contexts.contextOf(chart);
    ASSERT_NE(context, nullptr);
    struct Case {
        int32_t camera;
        int32_t mode;
        bool visible;
        const char* why;
    };
    const Case cases[] = {
        {CK_SCREEN, -1, true, "a screen camera"},
        {CK_POINTER, CK_SCREEN, false, "another kind; the mode is not asked"},
        {CK_FOLLOW_MODE, CK_SCREEN, true, "the 2d mode's kind"},
        {CK_FOLLOW_MODE, CK_CHARACTER, false, "the game mode's kind"},
        {SpriteHost::NO_CAMERA, CK_SCREEN, false, "no camera"},
    };
    for (const Case& c : cases) {
        host.camera = c.camera;
        host.mode = c.mode;
        EXPECT_EQ(context->isVisible(), c.visible) << c.why;
    }
}

// toggleHidden keeps a list of hidden indexes without duplicates and answers whether the list
// changed, not whether the item is visible.
TEST_F(SpriteTest, HiddenListsToggleAndNameTheirEntries)
{
    struct Case {
        std::vector<int32_t> before;
        int32_t index;
        bool visible;
        bool changed;
        std::vector<int32_t> after;
        const char* why;
    };
    // In the last case 7 sits at position 0 of {7, 3, 5}; the last entry, 5, is written over it
    // and the list shortened, giving {5, 3}. Removal therefore does not keep the order.
    const Case cases[] = {
        {{}, 7, false, true, {7}, "hidden: listed"},
        {{7}, 7, false, false, {7}, "hidden twice: listed once"},
        {{3}, 7, true, false, {3}, "shown while not listed: nothing changes"},
        {{7, 3, 5}, 7, true, true, {5, 3}, "shown: the last entry takes its place"},
    };
    for (const Case& c : cases) {
        // A copy, because toggleHidden changes the list in place and the cases are const.
        std::vector<int32_t> list = c.before;
        EXPECT_EQ(Sprite::toggleHidden(list, c.index, c.visible), c.changed) << c.why;
        EXPECT_EQ(list, c.after) << c.why;
    }
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    log->clear();
    // The count itself is the first index past the end. An index out of range gives the text
    // "none" and a log entry.
    EXPECT_EQ(sprite->objectName(sprite->objectCount()), "none");
    EXPECT_TRUE(logged("Sprite [chart]: Invalid hide object list index"));
    EXPECT_EQ(sprite->particleName(-1), "none");
    EXPECT_TRUE(logged("Sprite [chart]: Invalid hide particle list index"));
    EXPECT_EQ(sprite->scriptElementCount(), CHART_ELEMENTS);
    EXPECT_EQ(sprite->scriptElementName(DOOR), "door");
    EXPECT_EQ(sprite->scriptElementName(CHART_ELEMENTS), "none");
    // Without its scene there is no model to list.
    log->clear();
    // The sprite was created with a null scene, so the lookup of the object fails first and the
    // sprite then logs its own refusal. Both texts are expected.
    EXPECT_FALSE(sprite->objectVisible("cube", false));
    EXPECT_TRUE(logged("Can't find game object with name [cube]"));
    EXPECT_TRUE(logged("Sprite [chart]: cant change object [cube] visibility"));
    EXPECT_EQ(sprite->sceneIndex(), 0);
    EXPECT_TRUE(logged("Game object error [chart]: Memory broken in GameObject index access"));
}

// The argument is the count that was found and the model's count is the one expected, so 3 against
// the six-element chart reads "Expected 6, but found 3".
TEST_F(SpriteTest, TheElementCountCheckNamesTheModelsCountAsExpected)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    log->clear();
    EXPECT_FALSE(sprite->setupElements(3));
    EXPECT_TRUE(logged("Elements count in sprite [chart] is Invalid. Expected 6, but found 3"));
    EXPECT_EQ(sprite->elementCount(), CHART_ELEMENTS) << "the states stay";
    EXPECT_TRUE(sprite->setupElements(CHART_ELEMENTS));
}

// The destructor logs the omission and then still pops the sprite, so neither the context nor the
// ownership of the resource is left pointing at a destroyed object.
TEST_F(SpriteTest, ASpriteStillPushedIsPoppedWhenItGoes)
{
    std::unique_ptr<Sprite> sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->setVisible(true));
    log->clear();
    sprite.reset();
    EXPECT_TRUE(logged("Sprite Destructor: Object [chart] is registered: Unregister before release"));
    EXPECT_EQ(host.contexts.count(), 0);
    EXPECT_FALSE(chart->hasOwners());
}

// Saves a pushed sprite with two extra elements shown, then checks that visibility, lists, pose
// and shown bits return while pushes and texture registrations do not.
TEST_F(SpriteTest, TheRecordComesBackAsWrittenWithoutItsRegistrations)
{
    std::unique_ptr<Sprite> saved = makeSprite();
    ASSERT_NE(saved, nullptr);
    saved->hiddenObjects = {4, 9};
    saved->hiddenParticles = {6};
    ASSERT_TRUE(saved->elementShow("door"));
    // An element without a texture, shown: its push registers nothing.
    ASSERT_TRUE(saved->elementShow("mark"));
    // Answers true even though mark has no texture to register, unlike the direct push further
    // down, which reports the same element by answering false.
    ASSERT_TRUE(saved->setVisible(true));
    EXPECT_FALSE(saved->element(MARK).registered());
    const std::string bytes = recordOf(*saved);

    // Created with an empty name, so the name checked below can only have come from the record.
    std::unique_ptr<Sprite> loaded = Sprite::create(chart, false, nullptr, "", &host);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(readInto(*loaded, bytes), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(loaded->name(), "chart");
    EXPECT_TRUE(loaded->visible());
    // A loaded sprite can be visible without being pushed; whoever loads it has to call push
    // afterwards.
    EXPECT_FALSE(loaded->pushed());
    EXPECT_EQ(loaded->hiddenObjects, (std::vector<int32_t>{4, 9}));
    EXPECT_EQ(loaded->hiddenParticles, std::vector<int32_t>{6});
    EXPECT_EQ(loaded->pose(), saved->pose());
    ASSERT_EQ(loaded->elementCount(), CHART_ELEMENTS);
    for (int32_t i = 0; i < CHART_ELEMENTS; ++i) {
        EXPECT_EQ(loaded->element(i).shown(), saved->element(i).shown()) << i;
        EXPECT_FALSE(loaded->element(i).registered()) << i;
    }
    // Pushed again, it registers what it shows and has a texture for.
    EXPECT_FALSE(loaded->push()) << "the element without a texture is refused again";
    // The refusal of one element does not take back the others: push answered false, yet the door
    // keeps its texture.
    EXPECT_TRUE(loaded->element(DOOR).registered());
    EXPECT_FALSE(loaded->element(MARK).registered());
    EXPECT_FALSE(loaded->element(MARK).texture.present());

    // Earlier builds set the element's reference up with its empty name
    // before the allocation failed, and saved it so: such a save reads back
    // with the reference absent.
    saved->element(MARK).texture.setup("", TextureRef::KIND_2D, 0, 0, 0);
    // The reference that was set up is now written out too, which makes this record longer than
    // the first.
    const std::string older = recordOf(*saved);
    ASSERT_GT(older.size(), bytes.size());
    std::unique_ptr<Sprite> fromOlder = Sprite::create(chart, false, nullptr, "", &host);
    ASSERT_NE(fromOlder, nullptr);
    EXPECT_EQ(readInto(*fromOlder, older), static_cast<int32_t>(older.size()));
    EXPECT_TRUE(fromOlder->element(MARK).shown());
    EXPECT_FALSE(fromOlder->element(MARK).texture.present());
    // Written again, the record has its first length, which shows that the empty reference was
    // dropped on reading.
    EXPECT_EQ(recordOf(*fromOlder).size(), bytes.size());
}

// Where the fields of a record with the instance name "chart" and the
// hidden lists {4, 9} and {6} lie.
constexpr size_t RECORD_OBJECTS = 2 + 5;
// The objects list starts at 7, after a 2-byte length and the five letters of "chart". It takes a
// 4-byte count and two 4-byte entries, so this is 7 + 4 + 8 = 19.
constexpr size_t RECORD_PARTICLES = RECORD_OBJECTS + 4 + 2 * 4;
// 19 plus the count and one entry is 27; the 48, 48 and 4 bytes of fields these tests leave alone
// bring it to 127.
constexpr size_t RECORD_ELEMENT_COUNT = RECORD_PARTICLES + 4 + 4 + 48 + 48 + 4;
// 127 + 4 + 4 = 135. These offsets hold only for this name length and these list sizes.
constexpr size_t RECORD_FIRST_INDEX = RECORD_ELEMENT_COUNT + 4 + 4;

// Overwrites as many bytes as the argument's type has, so the record keeps its length. Callers
// spell the type out, uint16_t for the name length and int32_t for counts, because a different
// width would spill into the next field. The caller also keeps the whole value inside the string.
void putRecordValue(std::string& bytes, size_t at, auto value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Each case changes one field of a good record and expects the message of exactly that check, then
// every shorter piece of the good record is tried.
TEST_F(SpriteTest, ABrokenRecordIsRefused)
{
    std::unique_ptr<Sprite> saved = makeSprite();
    ASSERT_NE(saved, nullptr);
    // The same list sizes as the offsets above assume.
    saved->hiddenObjects = {4, 9};
    saved->hiddenParticles = {6};
    const std::string bytes = recordOf(*saved);
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    std::vector<Case> cases;
    std::string longName = bytes;
    putRecordValue(longName, 0, uint16_t{128});
    cases.push_back({"a name over 127 characters", longName,
        "Can't read Sprite: name of 128 characters is longer than 127"});
    std::string hostileList = bytes;
    // At four bytes an entry this count needs 4294967296 bytes, which is 0 in 32-bit arithmetic,
    // so a length check multiplied in 32 bits would let it through.
    putRecordValue(hostileList, RECORD_OBJECTS, int32_t{0x40000000});
    cases.push_back({"a hidden list longer than the record", hostileList,
        "Can't read Sprite: invalid element count 1073741824"});
    std::string negativeList = bytes;
    putRecordValue(negativeList, RECORD_PARTICLES, int32_t{-1});
    cases.push_back({"a negative hidden list", negativeList, "Can't read Sprite: invalid element count -1"});
    std::string fewerElements = bytes;
    putRecordValue(fewerElements, RECORD_ELEMENT_COUNT, int32_t{4});
    cases.push_back({"an element count other than the model's", fewerElements,
        "Elements count in sprite [chart] is Invalid. Expected 6, but found 4"});
    std::string movedElement = bytes;
    // Elements are stored with their index, and it has to equal the position they are read at; the
    // first one must say 0.
    putRecordValue(movedElement, RECORD_FIRST_INDEX, int32_t{3});
    cases.push_back({"an element stored at another position", movedElement,
        "Sprite [chart]: stored element 3 found at position 0"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sprite for each case keeps one refused read from influencing the next.
        std::unique_ptr<Sprite> loaded = Sprite::create(chart, false, nullptr, "", &host);
        ASSERT_NE(loaded, nullptr);
        log->clear();
        EXPECT_LT(readInto(*loaded, c.bytes), 0);
        EXPECT_TRUE(logged(c.message)) << log->lastText();
    }
    // Cut anywhere, the record is refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::unique_ptr<Sprite> loaded = Sprite::create(chart, false, nullptr, "", &host);
        ASSERT_NE(loaded, nullptr);
        // The cuts run from the empty record to one byte short of the whole, since the full length
        // would be accepted.
        EXPECT_LT(readInto(*loaded, bytes.substr(0, cut)), 0) << cut;
    }
}

// The opposite order to the destructor test above: the host goes first, and its contexts have to
// detach the sprite so that it keeps no pointer to the host.
TEST_F(SpriteTest, ASpriteOutlivingItsHostLetsGoOfItAndOfItsResource)
{
    // A host of its own on the heap, because the fixture's host cannot be destroyed in the middle
    // of a test.
    auto shortLived = std::make_unique<TestSpriteHost>(render);
    std::unique_ptr<Sprite> sprite = Sprite::create(chart, true, nullptr, "chart", shortLived.get());
    ASSERT_NE(sprite, nullptr);
    sprite->initialize(PoseMatrix::identity());
    ASSERT_TRUE(sprite->setVisible(true));
    ASSERT_TRUE(chart->hasOwners());
    shortLived.reset();
    EXPECT_FALSE(sprite->pushed());
    EXPECT_FALSE(chart->hasOwners());
    EXPECT_EQ(sprite->host(), nullptr);
    EXPECT_EQ(render.queue().objectCount(), 0);
    log->clear();
    sprite.reset();
    // The sprite was already popped when its host went, so its destructor has nothing to complain
    // about.
    EXPECT_FALSE(logged("Sprite Destructor: Object [chart] is registered: Unregister before release"));
}

TEST_F(SpriteTest, AnInvalidResourceMakesNoSprite)
{
    // The entry itself exists, so it is the validity of the resource and not a null pointer that
    // makes create refuse.
    ResourceEntry* missing = render.sprites().findOrCreate("missing", false);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(Sprite::create(missing, true, nullptr, "missing", &host), nullptr);
}

} // namespace
} // namespace kv
