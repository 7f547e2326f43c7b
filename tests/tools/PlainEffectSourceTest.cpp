// kvscene's plain effect descriptions: what a game maker writes by hand
// becomes the .effect file the engine reads, each line in its field and each
// curve sampled along its pairs; each mistake is named by its line.
#include "core/log/Logger.h"
#include "kvscene/PlainEffectSource.h"
#include "scene/particle/KvParticleData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Compiles plain effect descriptions and checks what the engine's own reader makes of the result.
// Two tests make the whole trip through compiledAndRead, from text to bytes to KvParticleData, and
// then compare fields and curve samples. The third stops at parsePlainEffect and compares the list
// of problems, so nothing is compiled there. The text below gives its first layer nearly
// everything and its second only a shape, so one effect shows both the values that were set and
// the defaults.
constexpr const char* EVERY_FIELD_EFFECT =
    "# the lamp's smoke\n"
    "effect lighthouse_smoke\n"
    "type system\n"
    "sound amb_smoke\n"
    "layer smoke\n"
    "  shape box -0.1 0 -0.2 0.1 0.3 0.2\n"
    "  offset 0 0.5 0\n"
    "  jitter 0.05 0 0.025\n"
    "  period 2 0.5\n"
    "  loop\n"
    "  gravity -0.2\n"
    "  drag 1.5 3\n"
    "  frame-rate 4 8\n"
    "  frame-mode rate\n"
    "  rotation-offset -1 1\n"
    "  colour 0.5 0.6 0.7 0.8\n"
    "  modes 1 2 5\n"
    "  time-scale 0.5\n"
    "  size-multiplier 2\n"
    "  camera-offset -0.25\n"
    "  draw-order -3\n"
    "  min-details 2\n"
    "  max-points 200\n"
    "  orientation 4\n"
    "  replace oldest\n"
    "  kill-box -1 -2 -3 1 2 3\n"
    "  frames 4 0.25\n"
    "  columns 2 0.5\n"
    "  random-start-frame\n"
    "  random-frame-direction\n"
    "  random-rotation-direction\n"
    "  random-flip-h\n"
    "  random-flip-v\n"
    "  velocity-stretch\n"
    "  world-points\n"
    "  emission-a 0 0 1 20\n"
    "  life-a 2\n"
    "  alpha 0 0 0.2 0.6 1 0\n"
    "  material diffuse smoke_puff\n"
    "  material opacity 0.5\n"
    "  material lightmap soot 1\n"
    "layer glow\n"
    "  shape sphere 0.5 1.5\n";

// Compiles the text, moves the stream back to its start and loads the effect from it. The checks
// are EXPECTs because a gtest ASSERT can't be used in a function that returns a value; callers
// therefore test the pointer before they use it.
std::unique_ptr<KvParticleData> compiledAndRead(const char* plain)
{
    SceneSourceResult compiled = compilePlainEffect(plain);
    EXPECT_TRUE(compiled.written);
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the problems themselves.
    EXPECT_EQ(compiled.problems, std::vector<std::string>{});
    (void)compiled.bytes.setPosition(0);
    std::unique_ptr<KvParticleData> effect;
    EXPECT_GT(KvParticleData::load(compiled.bytes, effect), 0);
    return effect;
}

TEST(PlainEffectSource, EveryLineReachesItsFieldOfTheEffectTheEngineReads)
{
    ScopedLogger log;
    const std::unique_ptr<KvParticleData> effect = compiledAndRead(EVERY_FIELD_EFFECT);
    ASSERT_NE(effect, nullptr) << log->lastText();
    EXPECT_EQ(effect->name, "lighthouse_smoke");
    EXPECT_EQ(effect->sound, "amb_smoke");
    EXPECT_EQ(effect->type, PARTICLE_EFFECT_SYSTEM);
    // Has to hold before layer(0) and layer(1) are taken below.
    ASSERT_EQ(effect->layerCount(), 2);
    const ParticleLayerData& smoke = effect->layer(0);
    const ParticleLayerParameters& p = smoke.parameters;
    EXPECT_STREQ(p.name, "smoke");
    EXPECT_EQ(p.shape, PARTICLE_SHAPE_BOX);
    // `shape box` takes the three minimum numbers first and then the three maximum ones: -0.2 is
    // the third number, so boxMin.z, and 0.3 the fifth, so boxMax.y. Exact comparison works
    // although 0.3 has no exact binary form, as long as the text is rounded to the same float as
    // the literal.
    EXPECT_EQ(p.boxMin.z, -0.2f);
    EXPECT_EQ(p.boxMax.y, 0.3f);
    EXPECT_EQ(p.emitterOffset.y, 0.5f);
    EXPECT_EQ(p.jitter.z, 0.025f);
    EXPECT_EQ(p.periodBase, 2.0f);
    EXPECT_EQ(p.periodVariance, 0.5f);
    EXPECT_EQ(p.gravity, -0.2f);
    EXPECT_EQ(p.drag, 1.5f);
    // The second number of `drag 1.5 3` is the mode, a whole number, while the first is the drag
    // itself.
    EXPECT_EQ(p.dragMode, 3);
    EXPECT_EQ(p.frameRateMax, 8.0f);
    // The word `rate` is stored as the number 1.
    EXPECT_EQ(p.frameMode, 1);
    EXPECT_EQ(p.rotationOffsetMin, -1.0f);
    // These lines carry no value: the word alone sets the flag to 1. worldPoints sits in the
    // layer's limits, the others in its parameters.
    for (const uint8_t flag : {p.loop, p.randomStartFrame, p.randomFrameDirection, p.randomRotationDirection,
             p.randomFlipH, p.randomFlipV, p.velocityStretch, smoke.limits.worldPoints})
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(smoke.colour, (std::array<float, 4>{0.5f, 0.6f, 0.7f, 0.8f}));
    EXPECT_EQ(smoke.modeWord0, 1);
    EXPECT_EQ(smoke.modeWord1, 2);
    EXPECT_EQ(smoke.modeWord2, 5);
    EXPECT_EQ(smoke.limits.timeScale, 0.5f);
    EXPECT_EQ(smoke.limits.sizeMultiplier, 2.0f);
    EXPECT_EQ(smoke.limits.drawOrder, -3);
    EXPECT_EQ(smoke.limits.minDetails, 2);
    EXPECT_EQ(smoke.limits.maxPoints, 200);
    EXPECT_EQ(smoke.limits.replaceMethod, PARTICLE_REPLACE_OLDEST);
    // One `kill-box` line has two effects: it stores the corners and also sets the mode to 1.
    EXPECT_EQ(smoke.limits.killBoxMode, 1);
    EXPECT_EQ(smoke.limits.killBoxMin.y, -2.0f);
    EXPECT_EQ(smoke.limits.killBoxMax.z, 3.0f);
    // The description is flat, but its fields land in different structures: camera-offset,
    // orientation, frames and columns in `frames`, draw-order and max-points in `limits`.
    EXPECT_EQ(smoke.frames.cameraOffset, -0.25f);
    EXPECT_EQ(smoke.frames.orientationMode, 4);
    EXPECT_EQ(smoke.frames.frameCount, 4);
    // `frames 4 0.25` gives a count and a height: four rows of 0.25 fill a height of 1, just as
    // two columns of 0.5 fill a width of 1.
    EXPECT_EQ(smoke.frames.rowHeight, 0.25f);
    EXPECT_EQ(smoke.frames.columns, 2);
    EXPECT_EQ(smoke.frames.columnWidth, 0.5f);
    const TextureRef& diffuse = smoke.material.sources[MATERIAL_SOURCE_DIFFUSE];
    EXPECT_TRUE(diffuse.present());
    EXPECT_EQ(diffuse.name(), "smoke_puff");
    // The 1 at the end of `material lightmap soot 1` is what selects the cube kind; the diffuse
    // line goes without such a number.
    EXPECT_EQ(smoke.material.sources[MATERIAL_SOURCE_LIGHTMAP].kind(), TextureRef::KIND_CUBE);
    // Opacity is a plain number in the material's block, not one of its texture sources, though
    // both are written with `material`.
    EXPECT_EQ(smoke.material.block.opacity, 0.5f);

    // The second layer keeps what a layer does not set.
    const ParticleLayerData& glow = effect->layer(1);
    EXPECT_EQ(glow.parameters.shape, PARTICLE_SHAPE_SPHERE);
    EXPECT_EQ(glow.parameters.innerRadius, 0.5f);
    EXPECT_EQ(glow.parameters.outerRadius, 1.5f);
    EXPECT_EQ(glow.limits.timeScale, 1.0f);
    EXPECT_EQ(glow.limits.sizeMultiplier, 1.0f);
    EXPECT_EQ(glow.colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Curves without a line of their own still hold values: these two factor curves are 1 and
    // lifeA is 0. One is read at the first sample and the others in the middle, at 50.
    EXPECT_EQ(glow.parameters.sizeFactorB[50], 1.0);
    EXPECT_EQ(glow.parameters.rotationFactorA[0], 1.0);
    EXPECT_EQ(glow.parameters.lifeA[50], 0.0);
    EXPECT_EQ(glow.frames.frameCount, 1);
    EXPECT_EQ(glow.frames.columnWidth, 1.0f);
    EXPECT_FALSE(glow.material.sources[MATERIAL_SOURCE_DIFFUSE].present());
    EXPECT_EQ(glow.material.block.opacity, 1.0f) << "a fresh material";
}

TEST(PlainEffectSource, CurvesJoinTheirPairsWithStraightLinesAndHoldTheEnds)
{
    ScopedLogger log;
    // There is no effect, sound or type line here: a layer alone is enough for a description to
    // compile.
    const std::unique_ptr<KvParticleData> effect = compiledAndRead(
        "layer puff\n"
        "  life-a 2.5\n"
        "  emission-a 0 0 1 99\n"
        "  alpha 0.5 1 1 0\n"
        "  size 0 1 0.25 1\n");
    ASSERT_NE(effect, nullptr) << log->lastText();
    const ParticleLayerParameters& p = effect->layer(0).parameters;
    const struct {
        // Refers into the loaded effect instead of copying the curve, so `effect` has to outlive
        // the table.
        const ParticleCurve& curve;
        // A curve is checked at samples 0 to 99, and sample i stands for the position t = i / 99.
        // With emission-a running from 0 to 99, sample i simply holds i, so sample 40 holds 40.
        int32_t sample;
        double value;
        const char* what;
    } cases[] = {
        {p.lifeA, 0, 2.5, "one number: the start"},
        {p.lifeA, 99, 2.5, "and the end"},
        {p.emissionA, 0, 0.0, "the first pair"},
        {p.emissionA, 40, 40.0, "a straight line between two pairs"},
        {p.emissionA, 99, 99.0, "the last pair"},
        {p.alpha, 10, 1.0, "level before the first pair"},
        {p.alpha, 99, 0.0, "the last pair"},
        {p.size, 80, 1.0, "level after the last pair"},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve[static_cast<size_t>(c.sample)], c.value, 1e-5) << c.what;
    // Sample 74 stands at t = 74 / 99 = 0.7475, which is 0.495 of the way from the pair at 0.5 to
    // the pair at 1, so alpha has fallen from 1 to about 0.505.
    EXPECT_NEAR(p.alpha[74], 1.0 - (74.0 / 99.0 - 0.5) / 0.5, 1e-5) << "halfway down the line";
}

TEST(PlainEffectSource, EachMistakeIsNamedByItsLine)
{
    // One character more than the 127 that names may have, so it is the shortest name to be
    // refused.
    const std::string longName(128, 'n');
    // Each text holds one mistake, and lines count from 1. Place matters as much as spelling:
    // `sound` is known before the first layer but unknown inside one, and `loop` is the other way
    // round.
    const struct {
        std::string plain;
        std::string problem;
    } cases[] = {
        {"layer a\nsparkle 1\n", "line 2: unknown line [sparkle]"},
        {"sound hiss\nlayer a\nsound hum\n", "line 3: unknown line [sound]"},
        {"effect a\neffect b\n", "line 2: effect is given twice"},
        {"type fire\n", "line 1: type takes billboard, system or a whole number of 0 or more"},
        {"effect " + longName + "\n", "line 1: effect holds at most 127 characters"},
        {"sound " + longName + "\n", "line 1: sound holds at most 127 characters"},
        {"layer " + longName + "\n", "line 1: layer names hold at most 127 characters"},
        {"loop\n", "line 1: [loop] before the first layer line: effect, type or sound"},
        {"layer a\nalpha 0 1 0.5\n", "line 2: alpha takes one number or pairs <t> <value>"},
        {"layer a\nalpha 0.5 1 0.2 0\n", "line 2: alpha: the positions t rise from 0 to 1"},
        {"layer a\nalpha 0 1 1.5 0\n", "line 2: alpha: the positions t rise from 0 to 1"},
        {"layer a\nshape cone 1\n", "line 2: shape takes box <min x y z> <max x y z>, sphere <inner> <outer> or point"},
        {"layer a\nframes 0 0.5\n", "line 2: frames takes <count of 1 or more> <row height>"},
        {"layer a\ncolumns 2\n", "line 2: columns takes <count of 1 or more> <column width>"},
        {"layer a\norientation 6\n", "line 2: orientation takes one whole number from 0 to 5"},
        {"layer a\nmax-points -1\n", "line 2: max-points takes one whole number from 0 to 2147483647"},
        {"layer a\nreplace newest\n", "line 2: replace takes none, oldest or random"},
        {"layer a\ndrag 1 9\n", "line 2: drag takes <k> [<mode 0..8>]"},
        {"layer a\nloop 1\n", "line 2: loop takes nothing"},
        {"layer a\ngravity down\n", "line 2: gravity takes one number"},
        {"layer a\nmaterial shininess 2\n", "line 2: material: unknown field [shininess]"},
        {"layer a\nmaterial diffuse\n", "line 2: material: expected a texture name"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        (void)parsePlainEffect(c.plain, problems);
        // The whole list is compared, so a mistake must be reported once and must not draw further
        // complaints after it.
        EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.plain;
    }
}

} // namespace
} // namespace kv
