/*
 * Logs the owners left in a list and frees the list last, because the report reads their names
 * through it.
 */
#include "core/resource/ResourceInstanceList.h"

namespace kv {

void releaseOwnerList(DynArray<ResourceOwner*>& owners, const char* title, const char* name, const char* kind,
                      bool quiet)
{
    if (!owners.empty() && !quiet) {
        logger().resourceError("Resource %s [%s] has lost references to %s(s):", title, name, kind);
        for (int32_t i = 0; i < owners.count(); ++i) {
            const ResourceOwner* const owner = owners[i];
            logger().info(" [%i]->%s", i, owner ? owner->resourceOwnerName() : "NULL");
        }
    }
    // Runs in quiet mode too: the flag silences the report, not the release.
    owners.release();
}

} // namespace kv
