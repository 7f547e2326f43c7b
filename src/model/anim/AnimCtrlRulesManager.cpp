/*
 * Answers a request to compile a rules map with a logged error, whatever the base class's compile
 * returned.
 */
#include "model/anim/AnimCtrlRulesManager.h"

namespace kv {

bool AnimCtrlRulesManager::compile(const std::string& sourcePath, const std::string& targetPath,
                                   const std::string& name)
{
    (void)DataManager::compile(sourcePath, targetPath, name);
    return logger().error("Can't compile animation rules file [%s]", sourcePath.c_str());
}

} // namespace kv
