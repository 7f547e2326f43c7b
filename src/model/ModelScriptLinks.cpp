#include "model/Model.h"
#include "model/ModelScriptMembers.h"

namespace kv {

void addModelLinkMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host)
{
    (void)object;
    (void)host;
}

} // namespace kv
