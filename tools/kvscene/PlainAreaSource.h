// The visibility lines of a scene description:
//
//     area tower 0 2 0 3 2 3
//     area stairs 0 2 -6 2 2 3
//     portal tower_door tower stairs 0 1 -3 1 1 0.1 door
//     exclude tower lamp
//     hide stairs keeper
//
// "area <name> <x y z> <hx hy hz>" adds an unturned box of those half
// extents centred at that point to the area of that name (made at its first
// line; areas keep the order of their first lines). "portal <name> <area>
// <area> <x y z> <hx hy hz> [<model>]" joins two areas named before through
// an opening of that box, tied to the model when one is named; each area
// lists the portal. "exclude <area> <object>" keeps the object out of the
// area; "hide <area> <object>" hides it while the camera stands in the area.
// Names hold at most 127 characters.
#pragma once

#include "scene/pvs/SceneVisibilityData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class PlainAreaLines {
public:
    explicit PlainAreaLines(std::vector<std::string>& problems) : problems_(problems) {}

    static bool takes(std::string_view word);
    void line(int32_t number, const std::vector<std::string_view>& words);
    // The areas and portals; null when the text has none.
    std::unique_ptr<SceneVisibilityData> take();

private:
    void problem(const std::string& text);
    bool shortName(std::string_view word);
    int32_t areaIndex(std::string_view word);
    void area(const std::vector<std::string_view>& words);
    void portal(const std::vector<std::string_view>& words);
    void named(const std::vector<std::string_view>& words, bool hiding);

    std::vector<std::string>& problems_;
    std::unique_ptr<SceneVisibilityData> data_ = std::make_unique<SceneVisibilityData>();
    std::map<std::string, int32_t, std::less<>> areas_;
    std::map<std::string, int32_t, std::less<>> portals_;
    int32_t number_ = 0;
};

} // namespace kv
