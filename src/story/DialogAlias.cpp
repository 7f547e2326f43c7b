/*
 * Keeps a dialog's alias records sorted by name, so that lookups and inserts can use a binary
 * search, and remembers the last two speakers.
 */
#include "story/DialogAlias.h"

#include <algorithm>

namespace kv {

namespace {

// std::string compares as unsigned bytes, a prefix first.
bool aliasNameBefore(const DialogAlias& record, const std::string& name)
{
    return record.name.compare(name) < 0;
}

} // namespace

DialogAlias* DialogAliasTable::find(const std::string& name)
{
    const auto at = std::lower_bound(records_.begin(), records_.end(), name, aliasNameBefore);
    return at != records_.end() && at->name == name ? &*at : nullptr;
}

DialogAlias* DialogAliasTable::firstWithLink(int32_t link)
{
    // Links are matched by index alone. Without the check for 0, an alias that found no object
    // would match an empty link.
    const int32_t index = GameObjectLink(link).index();
    if (index == 0)
        return nullptr;
    for (DialogAlias& record : records_)
        if (record.link.index() == index)
            return &record;
    return nullptr;
}

DialogAlias& DialogAliasTable::insert(DialogAlias record)
{
    const auto at = std::lower_bound(records_.begin(), records_.end(), record.name, aliasNameBefore);
    // The reference holds only until the next insert, assign or clear, since the vector may move
    // its records.
    return *records_.insert(at, std::move(record));
}

void DialogAliasTable::assign(std::vector<DialogAlias> records, GameObjectLink current, GameObjectLink previous)
{
    // Nothing is sorted here: find() needs the given records to be in name order already.
    records_ = std::move(records);
    current_ = current;
    previous_ = previous;
}

void DialogAliasTable::clear()
{
    records_.clear();
    records_.shrink_to_fit();
    current_ = 0u;
    previous_ = 0u;
}

void DialogAliasTable::speakerStarted(GameObjectLink link)
{
    previous_ = current_;
    current_ = link;
}

} // namespace kv
