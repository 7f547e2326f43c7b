// One layer of a particle effect: every parameter, curve and material of the
// layer, read-only while the game runs. The record is 28,376 bytes in the
// authoring tool's layout; its fixed parts are kept here in blocks that hold
// that layout field by field (reserved fields included, so a record read
// and written again keeps them as stored), and the material and the
// reserved text in their stream forms.
//
// Stream form, in this order: the parameters (record offsets 0 to 26,799),
// the reserved text (uint16 length, then its characters), the frames block
// (28,336 to 28,375), the material (MaterialInfo's stream form), the colour
// (16 bytes), modeWord1, modeWord0, modeWord2 (4 bytes each), the limits
// block (28,256 to 28,335). Little-endian throughout.
#pragma once

#include "core/math/Vector3.h"
#include "render/resource/material/MaterialInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

class DataStream;

// 100 samples of a function over a normalised position t in [0, 1],
// sample i standing for t = i / 99.
inline constexpr int32_t PARTICLE_CURVE_SAMPLES = 100;
using ParticleCurve = std::array<double, PARTICLE_CURVE_SAMPLES>;

// Values of ParticleLayerParameters::shape; any other is the emitter point.
enum ParticleLayerShape : int32_t {
    PARTICLE_SHAPE_BOX = 0,
    PARTICLE_SHAPE_SPHERE = 1,
    PARTICLE_SHAPE_POINT = 2,
};

// Values of ParticleLayerLimits::replaceMethod.
enum ParticleReplaceMethod : int32_t {
    PARTICLE_REPLACE_NONE = 0,
    PARTICLE_REPLACE_OLDEST = 1,
    PARTICLE_REPLACE_RANDOM = 2,
};

// Record offsets 0 to 26,799: the emitter, the curves over the emitter
// cycle and over a point's life, and the frame and rotation choices.
struct ParticleLayerParameters {
    static constexpr int32_t NAME_CAPACITY = 128;

    char name[NAME_CAPACITY];
    Vector3 boxMin;
    Vector3 boxMax;
    float innerRadius;
    float outerRadius;
    int32_t shape;
    std::array<uint8_t, 4> reserved164;
    Vector3 emitterOffset;
    std::array<uint8_t, 4> reserved180;
    ParticleCurve velocityX;
    ParticleCurve velocityY;
    ParticleCurve velocityZ;
    Vector3 jitter;
    std::array<uint8_t, 4> reserved2596;
    ParticleCurve speedA;
    ParticleCurve speedB;
    ParticleCurve reservedSpeed;
    ParticleCurve lifeA;
    ParticleCurve lifeB;
    ParticleCurve reservedLife;
    ParticleCurve emissionA;
    ParticleCurve emissionB;
    ParticleCurve reservedEmission;
    float periodBase;
    float periodVariance;
    uint8_t loop;
    std::array<uint8_t, 7> reserved9809;
    ParticleCurve sizeFactorA;
    ParticleCurve sizeFactorB;
    ParticleCurve reservedSizeFactor;
    ParticleCurve rotationFactorA;
    ParticleCurve rotationFactorB;
    ParticleCurve reservedRotationFactor;
    // The second stream block starts here.
    char reservedName[NAME_CAPACITY];
    float gravity;
    float drag;
    std::array<uint8_t, 8> reserved14752;
    int32_t dragMode;
    float frameRateMin;
    float frameRateMax;
    uint8_t randomStartFrame;
    uint8_t randomFrameDirection;
    std::array<uint8_t, 2> reserved14774;
    int32_t frameMode;
    float rotationOffsetMin;
    float rotationOffsetMax;
    uint8_t randomRotationDirection;
    uint8_t randomFlipH;
    uint8_t randomFlipV;
    uint8_t reserved14791;
    ParticleCurve size;
    ParticleCurve reservedSize1;
    ParticleCurve reservedSize2;
    ParticleCurve rotation;
    ParticleCurve reservedRotation1;
    ParticleCurve reservedRotation2;
    ParticleCurve red;
    ParticleCurve green;
    ParticleCurve blue;
    ParticleCurve alpha;
    ParticleCurve reservedColour1;
    ParticleCurve reservedColour2;
    ParticleCurve stretch;
    ParticleCurve reservedStretch1;
    ParticleCurve reservedStretch2;
    uint8_t velocityStretch;
    std::array<uint8_t, 7> reserved26793;
};

// Record offsets 28,256 to 28,335: the layer's clock, draw order, detail
// level, point limit and kill box.
struct ParticleLayerLimits {
    static constexpr int32_t RECORD_OFFSET = 28256;

    float timeScale;
    std::array<uint8_t, 4> reserved28260;
    int32_t drawOrder;
    int32_t minDetails;
    float sizeMultiplier;
    std::array<uint8_t, 8> reserved28276;
    int32_t maxPoints;
    int32_t replaceMethod;
    int32_t killBoxMode;
    std::array<uint8_t, 4> reserved28296;
    Vector3 killBoxMin;
    Vector3 killBoxMax;
    std::array<uint8_t, 8> reserved28324;
    uint8_t worldPoints;
    std::array<uint8_t, 3> reserved28333;
};

// Record offsets 28,336 to 28,375: the quad orientation, the texture's
// frame rows and columns, and the billboard's camera offset.
struct ParticleLayerFrames {
    static constexpr int32_t RECORD_OFFSET = 28336;

    int32_t orientationMode;
    uint8_t reserved28340;
    std::array<uint8_t, 3> reserved28341;
    int32_t frameCount;
    int32_t reserved28348;
    float rowHeight;
    int32_t columns;
    int32_t reserved28360;
    float columnWidth;
    float cameraOffset;
    uint8_t reserved28372;
    std::array<uint8_t, 3> reserved28373;
};

static_assert(sizeof(ParticleLayerParameters) == 26800);
static_assert(offsetof(ParticleLayerParameters, boxMin) == 128);
static_assert(offsetof(ParticleLayerParameters, boxMax) == 140);
static_assert(offsetof(ParticleLayerParameters, innerRadius) == 152);
static_assert(offsetof(ParticleLayerParameters, shape) == 160);
static_assert(offsetof(ParticleLayerParameters, emitterOffset) == 168);
static_assert(offsetof(ParticleLayerParameters, velocityX) == 184);
static_assert(offsetof(ParticleLayerParameters, velocityY) == 984);
static_assert(offsetof(ParticleLayerParameters, velocityZ) == 1784);
static_assert(offsetof(ParticleLayerParameters, jitter) == 2584);
static_assert(offsetof(ParticleLayerParameters, speedA) == 2600);
static_assert(offsetof(ParticleLayerParameters, reservedSpeed) == 4200);
static_assert(offsetof(ParticleLayerParameters, lifeA) == 5000);
static_assert(offsetof(ParticleLayerParameters, lifeB) == 5800);
static_assert(offsetof(ParticleLayerParameters, emissionA) == 7400);
static_assert(offsetof(ParticleLayerParameters, emissionB) == 8200);
static_assert(offsetof(ParticleLayerParameters, periodBase) == 9800);
static_assert(offsetof(ParticleLayerParameters, periodVariance) == 9804);
static_assert(offsetof(ParticleLayerParameters, loop) == 9808);
static_assert(offsetof(ParticleLayerParameters, sizeFactorA) == 9816);
static_assert(offsetof(ParticleLayerParameters, rotationFactorA) == 12216);
static_assert(offsetof(ParticleLayerParameters, reservedRotationFactor) == 13816);
static_assert(offsetof(ParticleLayerParameters, reservedName) == 14616);
static_assert(offsetof(ParticleLayerParameters, gravity) == 14744);
static_assert(offsetof(ParticleLayerParameters, drag) == 14748);
static_assert(offsetof(ParticleLayerParameters, dragMode) == 14760);
static_assert(offsetof(ParticleLayerParameters, frameRateMin) == 14764);
static_assert(offsetof(ParticleLayerParameters, randomStartFrame) == 14772);
static_assert(offsetof(ParticleLayerParameters, frameMode) == 14776);
static_assert(offsetof(ParticleLayerParameters, rotationOffsetMin) == 14780);
static_assert(offsetof(ParticleLayerParameters, randomRotationDirection) == 14788);
static_assert(offsetof(ParticleLayerParameters, randomFlipV) == 14790);
static_assert(offsetof(ParticleLayerParameters, size) == 14792);
static_assert(offsetof(ParticleLayerParameters, rotation) == 17192);
static_assert(offsetof(ParticleLayerParameters, red) == 19592);
static_assert(offsetof(ParticleLayerParameters, green) == 20392);
static_assert(offsetof(ParticleLayerParameters, blue) == 21192);
static_assert(offsetof(ParticleLayerParameters, alpha) == 21992);
static_assert(offsetof(ParticleLayerParameters, stretch) == 24392);
static_assert(offsetof(ParticleLayerParameters, velocityStretch) == 26792);

static_assert(sizeof(ParticleLayerLimits) == 80);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, drawOrder) == 28264);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, minDetails) == 28268);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, sizeMultiplier) == 28272);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, maxPoints) == 28284);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, replaceMethod) == 28288);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, killBoxMode) == 28292);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, killBoxMin) == 28300);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, killBoxMax) == 28312);
static_assert(ParticleLayerLimits::RECORD_OFFSET + offsetof(ParticleLayerLimits, worldPoints) == 28332);

static_assert(sizeof(ParticleLayerFrames) == 40);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, reserved28340) == 28340);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, frameCount) == 28344);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, rowHeight) == 28352);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, columns) == 28356);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, columnWidth) == 28364);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, cameraOffset) == 28368);
static_assert(ParticleLayerFrames::RECORD_OFFSET + offsetof(ParticleLayerFrames, reserved28372) == 28372);

class ParticleLayerData {
public:
    // The record's size in the authoring tool's layout.
    static constexpr int32_t RECORD_SIZE = 28376;
    // Where the material and the colour lie in that layout; the material
    // takes 1,300 bytes there, however long its stream form.
    static constexpr int32_t MATERIAL_OFFSET = 26800;
    static constexpr int32_t MATERIAL_RECORD_SIZE = 1300;
    static constexpr int32_t COLOUR_OFFSET = 28100;
    static constexpr int32_t RESERVED_TEXT_OFFSET = 28128;
    // The smallest stream form: the fixed blocks, an empty reserved text and
    // a material without textures.
    static constexpr int32_t MIN_STREAM_SIZE = static_cast<int32_t>(sizeof(ParticleLayerParameters)) + 2 +
        static_cast<int32_t>(sizeof(ParticleLayerFrames)) + MaterialBlock::STORED_SIZE + MATERIAL_SOURCE_COUNT + 16 +
        12 + static_cast<int32_t>(sizeof(ParticleLayerLimits));

    // Every field zero, as a new record is before init.
    ParticleLayerData();
    ParticleLayerData(const ParticleLayerData&) = delete;
    ParticleLayerData& operator=(const ParticleLayerData&) = delete;

    // The defaults of a record that is otherwise zero: names and the
    // reserved text cleared, the material's colours and flags cleared and
    // its textures emptied, colour (0, 0, 0, 0), orientation 0, one frame
    // row and one column (and the reserved words beside them 1), no camera
    // offset.
    void init();
    // The stream form; bytes read or the first negative result. A name or
    // reserved name without its terminator in 128 bytes, or a reserved text
    // above 127 characters, is refused (-1, logged). A frame count or a
    // column count below 1 is read as 1: the frame wrap and the column draw
    // divide by them.
    [[nodiscard]] int32_t read(DataStream& stream);
    // The stream form; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Lets go of the material's textures (unloading those that lose their
    // last reference).
    void release();

    ParticleLayerParameters parameters;
    std::string reservedText;
    ParticleLayerFrames frames;
    MaterialInfo material;
    std::array<float, 4> colour;
    int32_t modeWord1;
    int32_t modeWord0;
    int32_t modeWord2;
    ParticleLayerLimits limits;
};

// Copies text into a layer's name buffer, cut to 127 characters.
void setParticleLayerName(char (&name)[ParticleLayerParameters::NAME_CAPACITY], const char* text);

} // namespace kv
