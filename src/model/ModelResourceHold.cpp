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

void ModelResourceHold::letGo()
{
    if (!entry_)
        return;
    if (pushedIntoResource())
        (void)entry_->pop(*this);
    entry_ = nullptr;
}

} // namespace kv
