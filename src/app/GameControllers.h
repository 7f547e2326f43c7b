// The controllers the game makes for its models: a walking character for
// kind 1 (finding waypoints through the scripts' view of the current scene),
// the plain controller for the boat and position kinds.
#pragma once

#include "model/ModelControllerFactory.h"

namespace kv {

class ModelScriptHost;

// `host` must outlive the maker's use (the game uninstalls it first).
ModelControllerMaker gameControllerMaker(ModelScriptHost* host);

} // namespace kv
