// A named screen of screen actions, its actions kept in ascending name order
// (strcmp) with unique, non-empty names, and the hit test that finds the
// action under a grid cell.
//
// Stream form: uint16 name length, the name, int32 action count, the actions
// in array order.
#pragma once

#include "core/container/NamedList.h"
#include "ui/ScreenAction.h"

#include <cstdint>
#include <string>

namespace kv {

class DataStream;
class ScreenActionWorld;

struct ActionScreen : NamedList<ScreenAction> {
    // Stored bytes of a screen with an empty name and no actions.
    static constexpr int32_t MIN_STORED_BYTES = 2 + 4;

    ActionScreen() = default;
    explicit ActionScreen(const char* text) : NamedList<ScreenAction>(text) {}

    int32_t actionCount() const { return items.count(); }
    ScreenAction& action(int32_t index) { return items[index]; }
    const ScreenAction& action(int32_t index) const { return items[index]; }

    // The index of the action under column x (0..255), row y (0..191): the
    // highest order among the available actions whose bit is set, the later
    // in name order on a tie; -1 off the grid or when none. With no world
    // every action counts as available.
    int32_t hitTest(int32_t x, int32_t y, ScreenActionWorld* world) const;

    // The index of the action named `name`, or -1; an empty name is never
    // found.
    int32_t findAction(const char* name) const;
    // Where an action named `name` belongs in name order, and whether one is
    // there already.
    NamePosition actionPosition(const char* name) const;
    // Inserts a copy of `action` at its sorted place: its index, or -1 (with
    // a logged error) for an empty name, a name already held or no memory.
    int32_t insertAction(const ScreenAction& action);
    // Removes the action at `index`, keeping the order; false when there is
    // none.
    bool removeAction(int32_t index);

    // Reads a "screen" line (empty lines before it passed over) and the
    // actions that follow into this screen, which it names; an action whose
    // name the screen already holds is dropped, the first one read stays.
    // False, reading nothing more, when no screen line comes (the end, or
    // another field, which is logged).
    [[nodiscard]] bool readText(DataStream& stream, const std::string& source);

    // Bytes written, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Replaces name and actions. Bytes read, or negative: a stream error, or
    // -1 with a logged error for a name longer than 127 bytes, a negative
    // action count or one longer than the bytes left, a cut record or actions
    // out of name order. On failure the screen holds no actions.
    [[nodiscard]] int32_t read(DataStream& stream);
};

// Reads a uint16 length and that many name bytes into `name` (zeroed first);
// lengths above 127 are refused with -1 and a logged error naming `what`.
[[nodiscard]] int32_t readStoredName(DataStream& stream, char (&name)[NAME_CAPACITY], const char* what);
// Writes the uint16 length and the bytes of `name`.
[[nodiscard]] int32_t writeStoredName(DataStream& stream, const char (&name)[NAME_CAPACITY]);

} // namespace kv
