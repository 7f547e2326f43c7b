/*
 * Turns the area, portal, exclude and hide lines of a scene description into one
 * SceneVisibilityData. A caller asks takes() whether a line belongs here, passes it to line() with
 * its number, and collects the result once with take(). Areas and portals refer to each other by
 * index, in the order they were added, so an area has to be named before a line can refer to it. A
 * line that fails a check adds one or more numbered problems and changes no area or portal, and
 * reading goes on with the next.
 */
#include "kvscene/PlainAreaSource.h"

#include "kvscene/SourceLines.h"

namespace kv {
namespace {

constexpr size_t AREA_NAME_MAX = 127;

// The pose is a translation only, so the box stays in line with the axes. Centre 0 2 0 with half
// extents 3 2 3 spans x -3 to 3, y 0 to 4 and z -3 to 3.
IntersectionOBBox sourceBox(const Vector3& centre, const Vector3& halfExtents)
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), halfExtents);
    return box;
}

bool positiveExtents(const Vector3& halfExtents)
{
    return halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f;
}

} // namespace

// Has to agree with line(), which treats a word other than area and portal as exclude or hide.
bool PlainAreaLines::takes(std::string_view word)
{
    return word == "area" || word == "portal" || word == "exclude" || word == "hide";
}

void PlainAreaLines::problem(const std::string& text)
{
    problems_.push_back("line " + std::to_string(number_) + ": " + text);
}

// Reports the long name itself, so callers just return on false. The length is counted in bytes.
bool PlainAreaLines::shortName(std::string_view word)
{
    if (word.size() <= AREA_NAME_MAX)
        return true;
    problem("name [" + std::string(word) + "] is longer than 127 characters");
    return false;
}

// Reports an unknown name and returns -1; callers must test for that before using the result as an
// index.
int32_t PlainAreaLines::areaIndex(std::string_view word)
{
    const auto found = areas_.find(word);
    if (found != areas_.end())
        return found->second;
    problem("area [" + std::string(word) + "] is not named by an area line before");
    return -1;
}

// Needs at least one word. The number is stored first because problem() puts it in front of each
// message.
void PlainAreaLines::line(int32_t number, const std::vector<std::string_view>& words)
{
    number_ = number;
    if (words[0] == "area")
        area(words);
    else if (words[0] == "portal")
        portal(words);
    else
        named(words, words[0] == "hide");
}

void PlainAreaLines::area(const std::vector<std::string_view>& words)
{
    Vector3 centre;
    Vector3 halfExtents;
    // Eight words are the key, the name and two vectors at 2 and 5. The count is tested first, so
    // the later reads stay within the list.
    if (words.size() != 8 || !sourceVector(words, 2, centre) || !sourceVector(words, 5, halfExtents) ||
        !positiveExtents(halfExtents))
        return problem("area takes <name> <x y z> <hx hy hz>, half extents above 0");
    if (!shortName(words[1]))
        return;
    // The number of areas so far is the index a new one will get: the first gets 0, the second 1.
    // For a known name try_emplace keeps the old index, and the line only adds a box.
    auto [at, made] = areas_.try_emplace(std::string(words[1]), static_cast<int32_t>(data_->pvs.areas().size()));
    if (made) {
        ScenePVSArea added;
        added.name = std::string(words[1]);
        data_->pvs.addArea(std::move(added));
    }
    data_->pvs.areas()[static_cast<size_t>(at->second)].boxes.push_back(sourceBox(centre, halfExtents));
}

void PlainAreaLines::portal(const std::vector<std::string_view>& words)
{
    Vector3 centre;
    Vector3 halfExtents;
    if ((words.size() != 10 && words.size() != 11) || !sourceVector(words, 4, centre) ||
        !sourceVector(words, 7, halfExtents) || !positiveExtents(halfExtents))
        return problem("portal takes <name> <area> <area> <x y z> <hx hy hz> [<model>], half extents above 0");
    if (!shortName(words[1]) || (words.size() == 11 && !shortName(words[10])))
        return;
    // Both names are looked up before either result is tested, so a line with two unknown areas
    // reports both.
    const int32_t first = areaIndex(words[2]);
    const int32_t second = areaIndex(words[3]);
    if (first < 0 || second < 0)
        return;
    if (first == second)
        return problem("portal [" + std::string(words[1]) + "] joins area [" + std::string(words[2]) + "] to itself");
    const auto index = static_cast<int32_t>(data_->pvs.portals().size());
    // The name is claimed after the other checks, so a refused line does not use it up and a
    // corrected one may follow.
    if (!portals_.try_emplace(std::string(words[1]), index).second)
        return problem("portal [" + std::string(words[1]) + "] is placed twice");
    ScenePVSPortal added;
    added.name = std::string(words[1]);
    added.box = sourceBox(centre, halfExtents);
    added.sides[0].area = first;
    added.sides[1].area = second;
    if (words.size() == 11)
        added.attachedObject.setName(words[10]);
    data_->pvs.addPortal(std::move(added));
    // Both areas list the same index, which was taken before addPortal and so is the new portal's
    // position.
    data_->pvs.areas()[static_cast<size_t>(first)].portals.push_back(index);
    data_->pvs.areas()[static_cast<size_t>(second)].portals.push_back(index);
}

void PlainAreaLines::named(const std::vector<std::string_view>& words, bool hiding)
{
    if (words.size() != 3)
        return problem(std::string(words[0]) + " takes <area> <object>");
    if (!shortName(words[2]))
        return;
    const int32_t index = areaIndex(words[1]);
    if (index < 0)
        return;
    ScenePVSArea& target = data_->pvs.areas()[static_cast<size_t>(index)];
    PVSNamedObject& entry = (hiding ? target.hidingObjects : target.excludedObjects).emplace_back();
    entry.setName(words[2]);
}

std::unique_ptr<SceneVisibilityData> PlainAreaLines::take()
{
    // On null the data stays here; otherwise it moves to the caller and data_ is empty, so no
    // line() or take() may follow.
    if (data_->pvs.areas().empty() && data_->pvs.portals().empty())
        return nullptr;
    return std::move(data_);
}

} // namespace kv
