/*
 * Holds the fixed tables that tie program slots to names, source ids and, for pixel programs,
 * profiles. The constructor fills them once, and ShaderCore prepares its programs from them and
 * reads each pixel slot's profile while loading. A slot refers to its source by id, which
 * findSource resolves. The getters accept any slot number and answer with an empty name, NO_SOURCE
 * or profile 0 when it is out of range, while the setters expect a valid slot.
 */
#include "render/resource/shader/ShaderDatabase.h"

#include <algorithm>
#include <cctype>

namespace kv {

namespace {

// A named object is needed because the name getters return references, which must stay valid after
// the call.
const std::string EMPTY_NAME;

// Cuts after a number of bytes; shorter text comes back whole. The limit must not be negative, as
// the cast would turn it into a huge length.
std::string limited(std::string_view text, int32_t limit)
{
    return std::string(text.substr(0, static_cast<size_t>(limit)));
}

} // namespace

ShaderDatabase::ShaderDatabase()
{
    // Must come before the entries below. Slots they skip, such as vertex 0, 1 and 3, keep
    // NO_SOURCE and an empty name.
    vertexSources_.fill(NO_SOURCE);
    pixelSources_.fill(NO_SOURCE);

    addSource(201, "f_misc_11_ops.fx");
    addSource(210, "f_vertex_debug.fx");
    addSource(244, "f_20_water.fx");
    addSource(245, "f_20_water_normal.fx");
    addSource(240, "f_20_dynamic.fx");
    addSource(225, "f_11_particle.fx");
    addSource(255, "f_20_hdr.fx");
    // The headers 801 to 811 are registered as sources only; no program slot below refers to them.
    addSource(801, "hBaseDefs.fxh");
    addSource(802, "hCore.fxh");
    addSource(803, "hEngine.fxh");
    addSource(804, "hLightDefs.fxh");
    addSource(805, "hLights.fxh");
    addSource(806, "hSkeleton.fxh");
    addSource(807, "hTime.fxh");
    addSource(808, "hTransforms.fxh");
    addSource(809, "hVertexFormat.fxh");
    addSource(810, "hParticleDefs.fxh");
    addSource(811, "hDynamic.fxh");

    setVertex(2, "VS_RAINMAP", 201);
    setVertex(4, "VS_RAINMAP_DROP", 201);
    setVertex(5, "VS_RAINMAP_RIPPLE", 201);
    setVertex(6, "VS_HDR_plain", 255);
    setVertex(16, "VS_SHADOWD", 201);
    setVertex(17, "VS_SHADOWCAST", 201);
    setVertex(18, "VS_OPSC", 201);
    setVertex(19, "VS_OPSC1", 201);
    setVertex(20, "VS_OPS1", 201);
    setVertex(21, "VS_OPS2", 201);
    setVertex(22, "VS_OPS3", 201);
    // Slots 26 to 28 must match the vertex slots the water and debug sets pass to their base
    // class, just as pixel slots 32, 33 and 35 must.
    setVertex(25, "VS_DYNAMIC20", 240);
    setVertex(26, "VS_WATER20", 244);
    setVertex(27, "VS_WATER20NORM", 245);
    setVertex(28, "VS_VDEBUG", 210);

    // The last argument is the profile index that ShaderCore::loadPrograms fetches before it loads
    // the slot.
    setPixel(2, "PS_RAINMAP", 201, 0);
    setPixel(3, "PS_RAINMAP_RENDER", 201, 0);
    setPixel(4, "PS_HDR_downsample", 255, 1);
    setPixel(5, "PS_HDR_blur", 255, 1);
    setPixel(6, "PS_HDR_blursmall", 255, 1);
    setPixel(7, "PS_HDR_tonemap", 255, 1);
    setPixel(8, "PS_HDR_bright", 255, 1);
    setPixel(9, "PS_HDR_bright2", 255, 1);
    setPixel(10, "PS_HDR_PoissonDOF", 255, 1);
    setPixel(11, "PS_HDR_PoissonDOF_Debug", 255, 1);
    setPixel(12, "PS_HDR_bloom", 255, 1);
    setPixel(13, "PS_HDR_hdr", 255, 1);
    setPixel(14, "PS_HDR_downluminance", 255, 1);
    // The luminance pass is looked up with the plain profile, unlike its
    // neighbours.
    setPixel(15, "PS_HDR_luminance", 255, 0);
    setPixel(16, "PS_SHADOWCAST", 201, 0);
    setPixel(17, "PS_SHADOWD", 201, 0);
    setPixel(18, "PS_OPS_C", 201, 0);
    setPixel(19, "PS_OPS_CRGB", 201, 0);
    setPixel(20, "PS_OPS_RGB1", 201, 0);
    setPixel(21, "PS_OPS_A1", 201, 0);
    setPixel(22, "PS_OPS_RGB1_ADD_A2", 201, 0);
    setPixel(23, "PS_OPS_RGB1_LERP_RGB2", 201, 0);
    setPixel(24, "PS_OPS_A1_LERP_RGB2", 201, 0);
    setPixel(25, "PS_OPS_RGB1_ADD_A2_LERP_RGB3", 201, 0);
    setPixel(26, "PS_PP_BLACKWHITE", 201, 0);
    setPixel(27, "PS_PP_SEPIA", 201, 0);
    setPixel(28, "PS_PP_BLACKWHITE_MASK", 201, 0);
    setPixel(29, "PS_PP_SEPIA_MASK", 201, 0);
    setPixel(32, "PS_WATER20", 244, 0);
    setPixel(33, "PS_WATER20NORM", 245, 0);
    setPixel(34, "PS_DYNAMIC20", 240, 0);
    setPixel(35, "PS_VDEBUG", 210, 0);
}

// Ids are not checked for duplicates; findSource would return the one added first.
void ShaderDatabase::addSource(int32_t id, std::string_view fileName)
{
    // Each source is its own heap object, so a pointer from findSource stays valid when the vector
    // grows.
    auto source = std::make_unique<ShaderSource>();
    source->id = id;
    source->fileName = limited(fileName, ShaderSource::NAME_LIMIT);
    // File names are stored in lower case, so "hCore.fxh" becomes "hcore.fxh". The cast to
    // unsigned char is needed because tolower is undefined for negative char values.
    std::transform(source->fileName.begin(), source->fileName.end(), source->fileName.begin(),
        [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    sources_.push_back(std::move(source));
}

void ShaderDatabase::setVertex(int32_t slot, std::string_view name, int32_t source)
{
    // The slot is used unchecked, so it must lie within the table. Unlike file names, program
    // names keep their case.
    vertexNames_[static_cast<size_t>(slot)] = limited(name, NAME_LIMIT);
    vertexSources_[static_cast<size_t>(slot)] = source;
}

void ShaderDatabase::setPixel(int32_t slot, std::string_view name, int32_t source, int32_t profile)
{
    pixelNames_[static_cast<size_t>(slot)] = limited(name, NAME_LIMIT);
    pixelSources_[static_cast<size_t>(slot)] = source;
    pixelProfiles_[static_cast<size_t>(slot)] = profile;
}

// An empty result means either a slot out of range or one that was never filled.
const std::string& ShaderDatabase::vertexName(int32_t slot) const
{
    return slot >= 0 && slot < VERTEX_SLOT_COUNT ? vertexNames_[static_cast<size_t>(slot)] : EMPTY_NAME;
}

int32_t ShaderDatabase::vertexSource(int32_t slot) const
{
    return slot >= 0 && slot < VERTEX_SLOT_COUNT ? vertexSources_[static_cast<size_t>(slot)] : NO_SOURCE;
}

const std::string& ShaderDatabase::pixelName(int32_t slot) const
{
    return slot >= 0 && slot < PIXEL_SLOT_COUNT ? pixelNames_[static_cast<size_t>(slot)] : EMPTY_NAME;
}

int32_t ShaderDatabase::pixelSource(int32_t slot) const
{
    return slot >= 0 && slot < PIXEL_SLOT_COUNT ? pixelSources_[static_cast<size_t>(slot)] : NO_SOURCE;
}

int32_t ShaderDatabase::pixelProfile(int32_t slot) const
{
    // The fallback 0 is also a real profile index, so the result alone does not tell whether the
    // slot exists.
    return slot >= 0 && slot < PIXEL_SLOT_COUNT ? pixelProfiles_[static_cast<size_t>(slot)] : 0;
}

// A linear search, enough for the 18 sources. The database keeps ownership of the result, and an
// unknown id gives null.
const ShaderSource* ShaderDatabase::findSource(int32_t id) const
{
    for (const auto& source : sources_) {
        if (source->id == id) {
            return source.get();
        }
    }
    return nullptr;
}

// ShaderCore::initialize calls this last, after both loading passes, so the marks last through the
// whole load.
void ShaderDatabase::clearChangedMarks()
{
    for (const auto& source : sources_) {
        source->changed = false;
    }
}

} // namespace kv
