#include "core/object/GameObjectLink.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <vector>

namespace kv {
namespace {

// Newest last. The game has one table; tests and tools that make more than
// one at a time resolve through the newest.
std::vector<ObjectTable*>& registeredTables()
{
    static std::vector<ObjectTable*> tables;
    return tables;
}

} // namespace

ObjectTable* objectTable()
{
    const std::vector<ObjectTable*>& tables = registeredTables();
    return tables.empty() ? nullptr : tables.back();
}

void registerObjectTable(ObjectTable& table)
{
    registeredTables().push_back(&table);
}

void unregisterObjectTable(ObjectTable& table)
{
    std::vector<ObjectTable*>& tables = registeredTables();
    const auto found = std::find(tables.rbegin(), tables.rend(), &table);
    if (found != tables.rend())
        tables.erase(std::next(found).base());
}

void writeFields(FieldWriter& out, const GameObjectLink& link)
{
    out(link.word());
}

void readFields(FieldReader& in, GameObjectLink& link)
{
    uint32_t word = 0;
    in(word);
    if (!in.failed())
        link = word;
}

} // namespace kv
