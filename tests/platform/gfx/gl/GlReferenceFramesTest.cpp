// The bare GL frames the render benchmarks measure the engine against:
// every one builds its programs and draws frames without a GL error on the
// software rasterizer, so a benchmark's ratio never rests on a reference
// that drew nothing.
#include "platform/gfx/gl/GlReferenceFrames.h"
#include "platform/gfx/gl/GlReferencePrograms.h"
#include "platform/gfx/gl/GlReferenceShadowFrame.h"
#include "platform/log/RecordingLogSink.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kv::test {
namespace {

using namespace platform;

struct ReferenceCase {
    const char* name;
    // Opens and prepares the reference; returns its frame and its wait, or
    // false when it could not be made.
    std::function<bool(std::function<void()>&, std::function<bool()>&)> open;
};

class GlReferenceFramesTest : public testing::TestWithParam<ReferenceCase> {
protected:
    void SetUp() override { environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2"); }

    ScopedEnvironment environment;
    RecordingLogSink log;
};

// Keeps the reference alive in the returned closures.
template <class Reference>
bool keep(std::shared_ptr<Reference> reference, std::function<void()>& frame, std::function<bool()>& finish,
    void (Reference::*draw)())
{
    if (!reference)
        return false;
    frame = [reference, draw] { ((*reference).*draw)(); };
    finish = [reference] { return reference->finish(); };
    return true;
}

const ReferenceCase CASES[] = {
    {"LitCubes",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            std::shared_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(320, 180);
            return bare && bare->prepareLitCubes(40, false) && keep(bare, frame, finish, &GlReferenceFrames::drawLitCubes);
        }},
    {"Quads",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            std::shared_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(320, 240);
            return bare && bare->prepareQuads(250, 4) && keep(bare, frame, finish, &GlReferenceFrames::drawQuads);
        }},
    {"PostChain",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            std::shared_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(320, 180);
            return bare && bare->prepareLitCubes(1, false) && bare->preparePostChain(true, true)
                && keep(bare, frame, finish, &GlReferenceFrames::drawLitCubes);
        }},
    {"HardShadows",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            return keep(std::shared_ptr<GlReferenceShadowFrame>(GlReferenceShadowFrame::open(320, 180, 512, false)),
                frame, finish, &GlReferenceShadowFrame::draw);
        }},
    {"SoftShadows",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            return keep(std::shared_ptr<GlReferenceShadowFrame>(GlReferenceShadowFrame::open(320, 180, 256, true)),
                frame, finish, &GlReferenceShadowFrame::draw);
        }},
    // Each frame links and draws two programs unlike any before; the wait
    // also checks that every one was kept.
    {"DistinctPrograms",
        [](std::function<void()>& frame, std::function<bool()>& finish) {
            std::shared_ptr<GlReferencePrograms> bare = GlReferencePrograms::open(320, 180);
            if (!bare || !bare->linkAndDraw(1))
                return false;
            auto drawn = std::make_shared<bool>(true);
            frame = [bare, drawn] { *drawn = bare->linkAndDraw(2) && *drawn; };
            finish = [bare, drawn] { return *drawn && bare->programCount() == 5; };
            return true;
        }},
};

TEST_P(GlReferenceFramesTest, BuildsAndDrawsWithoutAGlError)
{
    std::function<void()> frame;
    std::function<bool()> finish;
    {
        ASSERT_TRUE(GetParam().open(frame, finish));
        frame();
        frame();
        EXPECT_TRUE(finish());
        frame = nullptr;
        finish = nullptr;
    }
    for (const RecordingLogSink::Record& record : log.records())
        EXPECT_NE(record.level, LogLevel::ERROR) << record.text;
}

INSTANTIATE_TEST_SUITE_P(Each, GlReferenceFramesTest, testing::ValuesIn(CASES),
    [](const testing::TestParamInfo<ReferenceCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace kv::test
