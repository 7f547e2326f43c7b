#include "ui/ScreenAction.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "ui/ActionScreen.h"
#include "ui/ScreenActionStream.h"
#include "ui/ScreenActionWorld.h"

#include <cstring>
#include <string>

namespace kv {
namespace {

constexpr const char SPRITE_PREFIX[] = "spr:";

// The object and element an action's name ties it to: "zone:lamp=on" gives
// the object "lamp" and the element "on"; "hotspot" the object "hotspot".
struct ActionLink {
    std::string object;
    std::string element;
};

ActionLink linkOf(const char* name)
{
    const std::string_view whole(name, strnlen(name, NAME_CAPACITY - 1));
    ActionLink link;
    const size_t colon = whole.find(':');
    std::string_view object = colon != std::string_view::npos && colon >= 1 ? whole.substr(colon + 1) : whole;
    const size_t equals = object.find('=');
    if (equals != std::string_view::npos && equals >= 1) {
        link.element = std::string(object.substr(equals + 1));
        object = object.substr(0, equals);
    }
    link.object = std::string(object);
    return link;
}

// The sprite part of the check: the screen's sprite must hold the element the
// name links to, shown.
bool spriteLinkShown(const char* actionName, const ActionLink& link, const char* screen, ScreenActionWorld& world)
{
    if (!world.hasScreenSprite(screen))
        return false;
    if (!link.element.empty()) {
        const char* const fullElement = actionName + sizeof(SPRITE_PREFIX) - 1;
        const int32_t index = world.findElement(screen, fullElement);
        if (index < 0) {
            logger().error("Expected full 1:1 linked sprite [%s] for layer [%s]", fullElement, actionName);
            return false;
        }
        return world.isElementShown(screen, index);
    }
    const int32_t index = world.findElement(screen, link.object.c_str());
    if (index >= 0)
        return world.isElementShown(screen, index);
    const std::string prefix = link.object + "=";
    const int32_t visible = world.isElementVisible(screen, prefix.c_str());
    if (visible < 0) {
        logger().error("Expected 1:N linked sprite with name [%s???]", prefix.c_str());
        return false;
    }
    return visible > 0;
}

template <typename T>
bool readStoredField(DataStream& stream, int32_t& total, T& value)
{
    return addStoredResult(total, readStoredBytes(stream, &value, static_cast<int32_t>(sizeof(T)), "an action"));
}

template <typename T>
bool writeStoredField(DataStream& stream, int32_t& total, const T& value)
{
    return addStoredResult(total, writeStoredBytes(stream, &value, static_cast<int32_t>(sizeof(T))));
}

} // namespace

void ScreenAction::setCell(int32_t x, int32_t y, bool set)
{
    if (!onGrid(x, y))
        return;
    const uint32_t bit = 1u << (x % 32);
    uint32_t& word = grid[wordIndex(x, y)];
    word = set ? (word | bit) : (word & ~bit);
}

void ScreenAction::clearGrid()
{
    std::memset(grid, 0, sizeof(grid));
}

bool ScreenAction::isAvailable(const char* screen, ScreenActionWorld* world) const
{
    if (!world)
        return true;
    // Copies: the world may change the records this action lives among.
    const std::string actionName(name, strnlen(name, NAME_CAPACITY - 1));
    const std::string screenName = screen ? boundedName(screen) : std::string();
    const ActionLink link = linkOf(actionName.c_str());
    if (world->objectAction(link.object.c_str()) < 0)
        return false;
    if (actionName.compare(0, sizeof(SPRITE_PREFIX) - 1, SPRITE_PREFIX) != 0)
        return true;
    return spriteLinkShown(actionName.c_str(), link, screenName.c_str(), *world);
}

int32_t ScreenAction::write(DataStream& stream) const
{
    int32_t total = 0;
    const bool written = addStoredResult(total, writeStoredName(stream, name)) && writeStoredField(stream, total, order) &&
                         writeStoredField(stream, total, help.x) && writeStoredField(stream, total, help.y) &&
                         writeStoredField(stream, total, red) && writeStoredField(stream, total, green) &&
                         writeStoredField(stream, total, blue) &&
                         addStoredResult(total, writeStoredBytes(stream, grid, static_cast<int32_t>(sizeof(grid)))) &&
                         writeStoredField(stream, total, flags);
    (void)written;
    return total;
}

int32_t ScreenAction::read(DataStream& stream)
{
    *this = ScreenAction();
    int32_t total = 0;
    const bool read = addStoredResult(total, readStoredName(stream, name, "an action")) &&
                      readStoredField(stream, total, order) && readStoredField(stream, total, help.x) &&
                      readStoredField(stream, total, help.y) && readStoredField(stream, total, red) &&
                      readStoredField(stream, total, green) && readStoredField(stream, total, blue) &&
                      addStoredResult(total, readStoredBytes(stream, grid, static_cast<int32_t>(sizeof(grid)),
                                                             "an action")) &&
                      readStoredField(stream, total, flags);
    (void)read;
    return total;
}

} // namespace kv
