/*
 * Searches the base links depth first, either converting an object pointer one upcast at a time or
 * only testing the relation, and counts the steps on the way back.
 */
#include "core/script/bind/ClassRecord.h"

namespace kv::bind {

void* upcastTo(const ClassRecord& record, void* object, TypeId want, int32_t& depth)
{
    if (record.type == want) {
        depth = 0;
        return object;
    }
    for (const BaseLink& link : record.bases) {
        int32_t below = 0;
        if (void* base = upcastTo(*link.base, link.upcast(object), want, below)) {
            // A grandparent reports 0 for itself, 1 at the parent and 2 at the starting class.
            depth = below + 1;
            return base;
        }
    }
    return nullptr;
}

bool derivesFrom(const ClassRecord& record, TypeId want, int32_t& depth)
{
    if (record.type == want) {
        depth = 0;
        return true;
    }
    for (const BaseLink& link : record.bases) {
        int32_t below = 0;
        if (derivesFrom(*link.base, want, below)) {
            depth = below + 1;
            return true;
        }
    }
    return false;
}

} // namespace kv::bind
