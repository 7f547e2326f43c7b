#include "story/Dialog.h"

namespace kv {

void Dialog::addAlias(const std::string& alias, const std::string& object)
{
    aliases_.emplace(alias, object);
}

const std::string& Dialog::findOrAddAlias(const std::string& name)
{
    return aliases_.emplace(name, name).first->second;
}

bool Dialog::getLookPoint(PoseMatrix& out, const GameObject&) const
{
    if (!lookPoint)
        return false;
    out = PoseMatrix::translation(*lookPoint);
    return true;
}

} // namespace kv
