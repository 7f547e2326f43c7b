// The vocabulary of the graphics layer: memory pools, usages, lock flags,
// primitive types, rectangles, viewports, colours, matrices, lights and the
// records that describe surfaces, display modes and presentation. Numeric
// values are the ones game data and logs carry, so they stay fixed.
#pragma once

#include "platform/gfx/GfxFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::platform {

// gfxCheckStretch accepts a source in DEFAULT only, and gfxCheckRenderTargetData a destination in
// SYSTEMMEM only.
enum GfxPool : int32_t {
    GFX_POOL_DEFAULT = 0,
    GFX_POOL_MANAGED = 1,
    GFX_POOL_SYSTEMMEM = 2,
    GFX_POOL_SCRATCH = 3,
};

// These bits combine in one word, so test them with a mask: a dynamic render target is 0x201,
// which equals neither flag.
enum GfxUsage : uint32_t {
    GFX_USAGE_RENDERTARGET = 0x1,
    GFX_USAGE_DEPTHSTENCIL = 0x2,
    GFX_USAGE_WRITEONLY = 0x8,
    GFX_USAGE_SOFTWAREPROCESSING = 0x10,
    GFX_USAGE_DONOTCLIP = 0x20,
    GFX_USAGE_POINTS = 0x40,
    GFX_USAGE_DYNAMIC = 0x200,
    GFX_USAGE_AUTOGENMIPMAP = 0x400,
};

// Separate bits, to be combined in the flags argument of the lock calls.
enum GfxLockFlags : uint32_t {
    GFX_LOCK_READONLY = 0x10,
    GFX_LOCK_NOSYSLOCK = 0x800,
    GFX_LOCK_NOOVERWRITE = 0x1000,
    GFX_LOCK_DISCARD = 0x2000,
    GFX_LOCK_DONOTWAIT = 0x4000,
    GFX_LOCK_NO_DIRTY_UPDATE = 0x8000,
};

// The type decides how many vertices n primitives take: 3n for a triangle list, n + 2 for a
// triangle strip, 2n for a line list and n + 1 for a line strip.
enum GfxPrimitiveType : int32_t {
    GFX_PRIMITIVE_POINTLIST = 1,
    GFX_PRIMITIVE_LINELIST = 2,
    GFX_PRIMITIVE_LINESTRIP = 3,
    GFX_PRIMITIVE_TRIANGLELIST = 4,
    GFX_PRIMITIVE_TRIANGLESTRIP = 5,
};

enum GfxDeviceType : int32_t {
    GFX_DEVICE_HAL = 1,
    GFX_DEVICE_REF = 2,
    GFX_DEVICE_SW = 3,
};

// From 2 upwards the value is the sample count itself. The 1 of NONMASKABLE is a kind, not a
// count, so do not use the value as a number of samples without checking for it.
enum GfxMultisampleType : int32_t {
    GFX_MULTISAMPLE_NONE = 0,
    GFX_MULTISAMPLE_NONMASKABLE = 1,
    GFX_MULTISAMPLE_2 = 2,
    GFX_MULTISAMPLE_4 = 4,
    GFX_MULTISAMPLE_8 = 8,
    GFX_MULTISAMPLE_16 = 16,
};

enum GfxSwapEffect : int32_t {
    GFX_SWAP_DISCARD = 1,
    GFX_SWAP_FLIP = 2,
    GFX_SWAP_COPY = 3,
};

// The values are bits and not numbers of refreshes: THREE is 4 and FOUR is 8. IMMEDIATE takes the
// top bit, which needs the unsigned underlying type.
enum GfxPresentInterval : uint32_t {
    GFX_PRESENT_INTERVAL_DEFAULT = 0,
    GFX_PRESENT_INTERVAL_ONE = 1,
    GFX_PRESENT_INTERVAL_TWO = 2,
    GFX_PRESENT_INTERVAL_THREE = 4,
    GFX_PRESENT_INTERVAL_FOUR = 8,
    GFX_PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
};

// Vertex-processing and other device-creation flags.
enum GfxCreateFlags : uint32_t {
    GFX_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    GFX_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    GFX_CREATE_MIXED_VERTEXPROCESSING = 0x80,
    GFX_CREATE_PUREDEVICE = 0x10,
    GFX_CREATE_DISABLE_DRIVER_MANAGEMENT = 0x100,
};

// Together the bits make 7, the mask gfxCheckClear allows; a new flag would be refused until that
// mask grows.
enum GfxClearFlags : uint32_t {
    GFX_CLEAR_TARGET = 0x1,
    GFX_CLEAR_ZBUFFER = 0x2,
    GFX_CLEAR_STENCIL = 0x4,
};

enum GfxResourceType : int32_t {
    GFX_RESOURCE_SURFACE = 1,
    GFX_RESOURCE_TEXTURE = 3,
    GFX_RESOURCE_CUBETEXTURE = 5,
    GFX_RESOURCE_VERTEXBUFFER = 6,
    GFX_RESOURCE_INDEXBUFFER = 7,
    GFX_RESOURCE_VERTEXDECLARATION = 100, // this layer's own
    GFX_RESOURCE_VERTEXSHADER = 101,      // this layer's own
    GFX_RESOURCE_PIXELSHADER = 102,       // this layer's own
};

// Faces run from 0 to 5 without gaps, each positive one followed by its opposite, so face / 2 is
// the axis: 5 / 2 gives 2, which is z.
enum GfxCubeFace : int32_t {
    GFX_CUBE_FACE_POSITIVE_X = 0,
    GFX_CUBE_FACE_NEGATIVE_X = 1,
    GFX_CUBE_FACE_POSITIVE_Y = 2,
    GFX_CUBE_FACE_NEGATIVE_Y = 3,
    GFX_CUBE_FACE_POSITIVE_Z = 4,
    GFX_CUBE_FACE_NEGATIVE_Z = 5,
};

enum GfxTextureFilterType : int32_t {
    GFX_TEXF_NONE = 0,
    GFX_TEXF_POINT = 1,
    GFX_TEXF_LINEAR = 2,
    GFX_TEXF_ANISOTROPIC = 3,
};

// Flag of setGammaRamp: the ramp is to be calibrated by the display.
inline constexpr uint32_t GFX_GAMMA_CALIBRATE = 1;

// 0xAARRGGBB, as vertex colours and clear colours carry it.
using GfxColor = uint32_t;

// Each channel is cut to 8 bits before shifting, so an oversized value cannot spill into its
// neighbour: 0x1FF counts as 0xFF. gfxArgb(255, 255, 128, 0) gives 0xFFFF8000.
constexpr GfxColor gfxArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Alpha comes last here but first in a packed GfxColor, and it starts at 0, so an opaque colour
// has to set it.
struct GfxColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const GfxColorValue&) const = default;
};

struct GfxVector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const GfxVector3&) const = default;
};

// Row-vector convention: a point p transforms as p * M, translation in row 3.
struct GfxMatrix {
    // Stored row after row, so translation sits in m[12] to m[14]. The default is the identity,
    // which identity() relies on.
    std::array<float, 16> m {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Indices are not checked and must be 0 to 3; at(3, 1) is m[13].
    float& at(int row, int column) { return m[static_cast<size_t>(row * 4 + column)]; }
    float at(int row, int column) const { return m[static_cast<size_t>(row * 4 + column)]; }
    static GfxMatrix identity() { return {}; }
    bool operator==(const GfxMatrix&) const = default;
};

// With row vectors, p * (a * b) applies a first and b second.
GfxMatrix gfxMultiply(const GfxMatrix& a, const GfxMatrix& b);

// Half-open in x and y: right and bottom are outside.
struct GfxRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // Negative when the edges are crossed, so ask empty() before using it as a size.
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const GfxRect&) const = default;
};

// Rectangles that merely touch share no pixel: 0 to 4 and 4 to 8 give the zero rectangle.
GfxRect gfxIntersect(const GfxRect& a, const GfxRect& b);

// A default viewport has no area, and gfxCheckViewport refuses it until width and height are set.
struct GfxViewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    bool operator==(const GfxViewport&) const = default;
};

enum GfxLightType : int32_t {
    GFX_LIGHT_POINT = 1,
    GFX_LIGHT_SPOT = 2,
    GFX_LIGHT_DIRECTIONAL = 3,
};

// Comparison covers every field, whatever the type: two directional lights that differ only in
// range are unequal.
struct GfxLight {
    GfxLightType type = GFX_LIGHT_DIRECTIONAL;
    GfxColorValue diffuse;
    GfxColorValue specular;
    GfxColorValue ambient;
    GfxVector3 position;
    GfxVector3 direction;
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
    bool operator==(const GfxLight&) const = default;
};

struct GfxMaterial {
    GfxColorValue diffuse;
    GfxColorValue ambient;
    GfxColorValue specular;
    GfxColorValue emissive;
    float power = 0.0f;
    bool operator==(const GfxMaterial&) const = default;
};

// A default ramp is all zeros and maps everything to black; start from gfxIdentityGammaRamp for a
// neutral one.
struct GfxGammaRamp {
    std::array<uint16_t, 256> red {};
    std::array<uint16_t, 256> green {};
    std::array<uint16_t, 256> blue {};
    bool operator==(const GfxGammaRamp&) const = default;
};

// The ramp that changes nothing: 0 to 65535 in even steps.
GfxGammaRamp gfxIdentityGammaRamp();

// a*x + b*y + c*z + d*w; points with a negative result are clipped.
struct GfxPlane {
    // With all four at zero the result is 0 for every point, never negative, so a default plane
    // clips nothing.
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    bool operator==(const GfxPlane&) const = default;
};

// The refresh rate takes part in comparison, so one size at 60 and at 75 Hz counts as two modes.
struct GfxDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0; // Hz; 0 when the display does not say
    GfxFormat format = GFX_FORMAT_X8R8G8B8;
    bool operator==(const GfxDisplayMode&) const = default;
};

// The defaults describe a windowed, single-sampled setup with one back buffer and a D24S8
// depth-stencil, but its size starts at 0.
struct GfxPresentParameters {
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    GfxFormat backBufferFormat = GFX_FORMAT_X8R8G8B8;
    int32_t backBufferCount = 1;
    GfxMultisampleType multiSampleType = GFX_MULTISAMPLE_NONE;
    int32_t multiSampleQuality = 0;
    GfxSwapEffect swapEffect = GFX_SWAP_COPY;
    bool windowed = true;
    bool enableAutoDepthStencil = true;
    GfxFormat autoDepthStencilFormat = GFX_FORMAT_D24S8;
    uint32_t flags = 0;
    int32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = GFX_PRESENT_INTERVAL_DEFAULT;
};

// The default has zero size, so no rectangle fits inside it; gfxCheckViewport uses this to stand
// for a missing render target.
struct GfxSurfaceDesc {
    GfxFormat format = GFX_FORMAT_UNKNOWN;
    GfxResourceType type = GFX_RESOURCE_SURFACE;
    uint32_t usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    GfxMultisampleType multiSampleType = GFX_MULTISAMPLE_NONE;
    int32_t multiSampleQuality = 0;
    int32_t width = 0;
    int32_t height = 0;
};

GfxSurfaceDesc gfxSurfaceDesc(GfxFormat format, GfxResourceType type, uint32_t usage, GfxPool pool, int32_t width,
    int32_t height, GfxMultisampleType multiSample = GFX_MULTISAMPLE_NONE, int32_t quality = 0);

// Row n starts at bits + n * pitch. When GfxSurfaceMemory fills this in, bits points at the corner
// of the locked rectangle, while pitch is still that of the whole surface.
struct GfxLockedRect {
    int32_t pitch = 0; // bytes from one row (of blocks, when compressed) to the next
    uint8_t* bits = nullptr;
};

// Both texts start zero-filled; 511 characters fit before the terminator.
struct GfxAdapterIdentifier {
    char description[512] = {};
    char driver[512] = {};
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
};

} // namespace kv::platform
