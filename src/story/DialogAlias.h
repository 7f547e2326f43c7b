// The names a dialog's commands and scripts give its actors: each alias maps
// a name to an object of the current scene, keeps the object's link once it
// has been looked for (a name for which nothing was found keeps link 0 and
// is never looked for again), and carries that actor's look setting. The
// table is sorted by name in unsigned byte order. Beside it, the last two
// models a voice started on.
#pragma once

#include "core/object/GameObjectLink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

enum DialogLookMode : int32_t {
    DIALOG_LOOK_NONE = 0,
    DIALOG_LOOK_AUTO = 1,
    // Only this mode names something to look at: the head of lookTarget.
    DIALOG_LOOK_AT_TARGET = 2,
};

struct DialogAlias {
    // Names live in 128-byte fields: at most 127 characters.
    static constexpr size_t MAX_TEXT = 127;

    std::string name;
    // The object name the alias stands for.
    std::string target;
    GameObjectLink link;
    int32_t lookMode = DIALOG_LOOK_NONE;
    // Lower case.
    std::string lookTarget;

    bool operator==(const DialogAlias&) const = default;
};

class DialogAliasTable {
public:
    const std::vector<DialogAlias>& records() const { return records_; }
    // The record of exactly that name, or null.
    DialogAlias* find(const std::string& name);
    // The first record, in table order, whose link is `link`; null for none
    // (and for link 0).
    DialogAlias* firstWithLink(int32_t link);
    // Inserts at the record's sorted place; the name must not be in the
    // table yet. Gives the stored record.
    DialogAlias& insert(DialogAlias record);
    // Replaces the whole table (a saved game's records, kept in the order
    // given) and both speakers.
    void assign(std::vector<DialogAlias> records, GameObjectLink current, GameObjectLink previous);
    // Empties the table and both speakers.
    void clear();

    GameObjectLink currentSpeaker() const { return current_; }
    GameObjectLink previousSpeaker() const { return previous_; }
    // A voice started on `link`: the current speaker becomes the previous.
    void speakerStarted(GameObjectLink link);

private:
    std::vector<DialogAlias> records_;
    GameObjectLink current_;
    GameObjectLink previous_;
};

} // namespace kv
