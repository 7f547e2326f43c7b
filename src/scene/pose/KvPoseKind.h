// The kinds of waypoint poses and the names they travel under: the kind name
// of the text form (the factory and the text reader compare against all
// eight), the element of the XML form, and the name endings that give a
// camera pose its camera type. One table, read by the factory, the readers
// and writers and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kv {

enum KvPoseKind : int32_t {
    KVPOSE_POINT = 0,
    KVPOSE_TRIGGER = 1,
    KVPOSE_MODEL = 2,
    KVPOSE_CAMERA = 3,
    KVPOSE_PARTICLE = 4,
    KVPOSE_LIGHT = 5,
    KVPOSE_VOLUME = 6,
    // Matches every kind in searches; no pose has it.
    KVPOSE_ANY = 7,
};

struct KvPoseKindInfo {
    KvPoseKind kind;
    std::string_view name;
    // Empty for the kinds that are not exported.
    std::string_view xmlElement;
};

inline constexpr std::array<KvPoseKindInfo, 8> KVPOSE_KINDS = {{
    {KVPOSE_POINT, "Point", "point"},
    {KVPOSE_TRIGGER, "Trigger", "trigger"},
    {KVPOSE_MODEL, "Model", "model"},
    {KVPOSE_CAMERA, "Camera", "camera"},
    {KVPOSE_PARTICLE, "Particle", "particle"},
    {KVPOSE_LIGHT, "Light", "light"},
    {KVPOSE_VOLUME, "Volume", ""},
    {KVPOSE_ANY, "((ANY))", ""},
}};

// The kinds a pose can have: 0 to 6.
inline constexpr int32_t KVPOSE_KIND_COUNT = 7;

constexpr bool isPoseKind(int32_t kind)
{
    return kind >= 0 && kind < KVPOSE_KIND_COUNT;
}

// The kind name of the text form; "" outside the table.
constexpr std::string_view poseKindName(int32_t kind)
{
    return kind >= 0 && kind < static_cast<int32_t>(KVPOSE_KINDS.size()) ? KVPOSE_KINDS[static_cast<size_t>(kind)].name
                                                                           : std::string_view();
}

// The table index of a kind name compared byte for byte; -1 when none fits.
constexpr int32_t poseKindByName(std::string_view name)
{
    for (const KvPoseKindInfo& info : KVPOSE_KINDS) {
        if (info.name == name)
            return info.kind;
    }
    return -1;
}

// Camera types by the ending of a camera pose's name: the highest type whose
// suffix ends the name wins, and the empty suffix always fits.
inline constexpr std::array<std::string_view, 5> KVPOSE_CAMERA_SUFFIXES = {"", ".fixed", ".line", ".pair", ".flyer"};

constexpr int32_t cameraTypeOfName(std::string_view name)
{
    for (int32_t type = static_cast<int32_t>(KVPOSE_CAMERA_SUFFIXES.size()) - 1; type > 0; --type) {
        if (name.ends_with(KVPOSE_CAMERA_SUFFIXES[static_cast<size_t>(type)]))
            return type;
    }
    return 0;
}

static_assert(KVPOSE_KINDS[KVPOSE_ANY].kind == KVPOSE_ANY && KVPOSE_KINDS[KVPOSE_VOLUME].kind == KVPOSE_VOLUME);
static_assert(cameraTypeOfName("gate.pair.fixed") == 1 && cameraTypeOfName("pier.line") == 2);

} // namespace kv
