#include "model/ModelResourceHold.h"

#include "core/resource/ResourceEntry.h"

#include <utility>

namespace kv {

ModelResourceHold::~ModelResourceHold()
{
    letGo();
}

bool ModelResourceHold::hold(ResourceEntry& entry, std::string ownerName)
{
    letGo();
    ownerName_ = std::move(ownerName);
    if (!entry.push(*this))
        return false;
    entry_ = &entry;
    return true;
}

void ModelResourceHold::resourceGone()
{
    // The entry is being deleted: there is nothing left to pop from.
    entry_ = nullptr;
    ownerFlags &= ~OWNER_PUSHED;
    if (dataGone_)
        dataGone_();
}

void ModelResourceHold::letGo()
{
    if (!entry_)
        return;
    if (pushedIntoResource())
        (void)entry_->pop(*this);
    entry_ = nullptr;
}

} // namespace kv
