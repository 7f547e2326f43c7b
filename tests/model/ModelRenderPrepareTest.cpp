// A model's render preparation: which elements the areas or the camera may
// see and which have a material in view, what the model takes from them,
// the pose given to a model that comes into view, and the immediate update
// of a dialog shot.
#include "ModelFrameFixture.h"

#include <functional>

namespace kv::test {
namespace {

// Each case runs two preparations: the first with everything in view, the second after the case's
// change. The flags compared at the end therefore show which marks the second one cleared and
// which it left.
TEST_F(ModelFrameTest, PreparationDecidesTheViewFlags)
{
    // `setup` makes the change between the two preparations, `result` is what the second returns,
    // and `near` and `far` are the view bits of elements 0 and 1.
    struct Case {
        const char* what;
        std::function<void(ModelFrameTest&)> setup;
        bool result;
        uint32_t modelSeen;
        uint32_t near;
        uint32_t far;
    };
    constexpr uint32_t PV = ModelFlag::POTENTIALLY_VISIBLE;
    // The expected value for an element that may be seen but has no material in range: the
    // potentially visible bit without the rest of ELEMENT_SEEN.
    constexpr uint32_t E1 = ModelElement::FLAG_POTENTIALLY_VISIBLE;
    // Some cases expect false and no view bits on the model, yet ELEMENT_SEEN on both crates:
    // there the elements are expected with the marks they had after the first preparation.
    const Case cases[] = {
        {"camera sees and reaches both", [](ModelFrameTest&) {}, true, SEEN, ELEMENT_SEEN, ELEMENT_SEEN},
        {"not active", [](ModelFrameTest& t) { (void)t.model->setVisible(false, 0.0f); }, false, 0, ELEMENT_SEEN,
            ELEMENT_SEEN},
        {"pose requested: seen whatever the camera says",
            [](ModelFrameTest& t) {
                t.model->flagsEx |= ModelFlagEx::POSE_REQUESTED;
                t.camera.sees = false;
            },
            true, SEEN, ELEMENT_SEEN, ELEMENT_SEEN},
        {"camera mode, the screen picture hides it",
            [](ModelFrameTest& t) {
                modelSettings().cameraModeFlag = [] { return true; };
                t.scene.spriteShows = false;
            },
            false, 0, ELEMENT_SEEN, ELEMENT_SEEN},
        {"camera mode: the camera's volume decides", [](ModelFrameTest& t) {
             modelSettings().cameraModeFlag = [] { return true; };
             t.camera.sees = false;
         },
            false, 0, 0, 0},
        {"areas see only the far crate",
            [](ModelFrameTest& t) {
                // The index of 0 is what gets the areas asked. The "unregistered" case below hides
                // both parts as well but leaves the index alone, and its crates stay in view.
                t.model->pvsIndex = 0;
                // Parts are numbered like the elements, so 0 hides the near crate.
                t.scene.hiddenParts = {0};
            },
            true, SEEN, 0, ELEMENT_SEEN},
        {"areas see neither",
            [](ModelFrameTest& t) {
                t.model->pvsIndex = 0;
                t.scene.hiddenParts = {0, 1};
            },
            false, 0, 0, 0},
        {"unregistered: the areas are not asked",
            [](ModelFrameTest& t) { t.scene.hiddenParts = {0, 1}; }, true, SEEN, ELEMENT_SEEN, ELEMENT_SEEN},
        {"out of range: potentially visible, not in view", [](ModelFrameTest& t) { t.camera.reaches = false; },
            false, PV, E1, E1},
        {"the near crate hidden by distance",
            [](ModelFrameTest& t) { t.model->element(0).flags |= ModelElement::FLAG_DISTANCE_HIDDEN; }, true, SEEN,
            E1, ELEMENT_SEEN},
        {"a hidden element",
            [](ModelFrameTest& t) { (void)t.model->setElementVisible(0, false); }, true, SEEN, 0, ELEMENT_SEEN},
        {"registered receiver, the scene shows receivers",
            [](ModelFrameTest& t) {
                // The fake scene does not show receivers unless told to; the next case leaves that
                // default and expects the model out of view.
                t.model->flags |= ModelFlag::SHADOW_RECEIVER;
                t.scene.receiversShown = true;
            },
            true, SEEN, ELEMENT_SEEN, ELEMENT_SEEN},
        {"registered receiver, receivers not shown",
            [](ModelFrameTest& t) { t.model->flags |= ModelFlag::SHADOW_RECEIVER; }, false, 0, 0, 0},
        {"path grid shown: no material test",
            [](ModelFrameTest& t) {
                t.model->flags |= ModelFlag::PATH_GRID;
                t.scene.gridShown = true;
                // Out of range the crates would normally drop to E1. That they keep ELEMENT_SEEN
                // here shows that the material test was skipped.
                t.camera.reaches = false;
            },
            true, SEEN, ELEMENT_SEEN, ELEMENT_SEEN},
        {"path grid not shown", [](ModelFrameTest& t) { t.model->flags |= ModelFlag::PATH_GRID; }, false, 0, 0, 0},
        {"no camera: the elements keep their flags, the model takes no view",
            [](ModelFrameTest& t) { t.camera.present = false; }, false, PV, ELEMENT_SEEN, ELEMENT_SEEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is rebuilt by hand so that no flag or camera setting carries over between
        // cases. The framework also calls SetUp and TearDown around the whole test, so both have
        // to stand being run twice in a row: SetUp before the first case and TearDown after the
        // last.
        SetUp();
        // Last frame saw everything.
        ASSERT_TRUE(model->prepareRender());
        // This must follow the first preparation, or there would be no marks from an earlier frame
        // to lose.
        c.setup(*this);
        EXPECT_EQ(model->prepareRender(), c.result);
        EXPECT_EQ(model->flags & SEEN, c.modelSeen);
        EXPECT_EQ(elementSeen(0), c.near);
        EXPECT_EQ(elementSeen(1), c.far);
        TearDown();
    }
}

// Two bits of a material are involved: FLAG_VISIBLE is the input, whether it is enabled, and
// FLAG_SHOWN is what the preparation writes.
TEST_F(ModelFrameTest, MaterialsTakeTheirInViewBitFromEnabledAndInRange)
{
    Material& near = *model->element(0).currentSlot().materials.at(0);
    Material& far = *model->element(1).currentSlot().materials.at(0);
    // Disabled while still in range, so that only the enabled bit can keep it out of view.
    far.flags &= ~Material::FLAG_VISIBLE;
    ASSERT_TRUE(model->prepareRender());
    EXPECT_TRUE(near.hasFlag(Material::FLAG_SHOWN));
    EXPECT_FALSE(far.hasFlag(Material::FLAG_SHOWN)) << "a disabled material stays out of view";
    EXPECT_EQ(elementSeen(1), ELEMENT_SEEN) << "its range alone puts the element in view";
    // Taking the range away must clear the near material's bit, which the first preparation had
    // set.
    camera.reaches = false;
    EXPECT_FALSE(model->prepareRender());
    EXPECT_FALSE(near.hasFlag(Material::FLAG_SHOWN));
}

TEST_F(ModelFrameTest, AModelEnteringTheViewIsPosedInThatPreparationOnly)
{
    // `poses` is the running total of pose builds, not the number made in that frame: 0, 1, 1, 1,
    // 2. It grows only where `sees` turns from false to true.
    struct Frame {
        bool sees;
        int32_t poses;
        const char* what;
    };
    const Frame frames[] = {
        {false, 0, "out of view"},
        {true, 1, "comes into view: posed"},
        {true, 1, "already in view: not posed again"},
        {false, 1, "leaves"},
        {true, 2, "comes back: posed"},
    };
    // With the marks left set, the model would count as already in view and its first entry could
    // not be told from a later frame. The totals are absolute, so they also need a model whose
    // pose count starts at 0.
    model->flags &= ~SEEN;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        camera.sees = frame.sees;
        // The range follows the view, so a frame is either fully in view or fully out of it.
        camera.reaches = frame.sees;
        (void)model->prepareRender();
        EXPECT_EQ(model->animation.poseBuilds, frame.poses);
    }
}

TEST_F(ModelFrameTest, AModelHiddenInAFrameIsNotInViewInThatFrame)
{
    // The model is put in view first, so that the cleared marks at the end are a real change.
    ASSERT_TRUE(model->prepareRender());
    // The script hides it during the frame's update; the render update and
    // the preparation that follow leave it out of the frame's draw.
    ASSERT_TRUE(model->setVisible(false, 0.0f));
    (void)model->renderUpdate(step(), 0);
    EXPECT_FALSE(model->prepareRender());
    EXPECT_EQ(model->flags & SEEN, 0u);
    EXPECT_FALSE(model->modelInView());
}

// The model starts out of view, and the camera turns to it with no preparation in between, so
// updateNow has to bring it into view itself.
TEST_F(ModelFrameTest, UpdateNowLeavesTheModelInViewAndPosed)
{
    camera.sees = false;
    (void)model->prepareRender();
    ASSERT_EQ(model->flags & ModelFlag::IN_VIEW, 0u);
    camera.sees = true;
    // The count is taken just before the call, since earlier steps may have posed the model; the
    // check asks for a rise and not for an exact number.
    const int32_t before = model->animation.poseBuilds;
    EXPECT_TRUE(model->updateNow(step()));
    EXPECT_NE(model->flags & ModelFlag::IN_VIEW, 0u);
    EXPECT_GT(model->animation.poseBuilds, before) << "posed for the shot";
    EXPECT_NE(model->flags & ModelFlag::ALWAYS_ANIMATE, 0u);
    // These three marks stand for work still to do, so zero means that updateNow did it at once
    // and left none for a later frame.
    EXPECT_EQ(model->flags & (ModelFlag::FORCE_SKINS | ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING), 0u)
        << "the skins, the light and the areas were brought up to date";
}

} // namespace
} // namespace kv::test
