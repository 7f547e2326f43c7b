// The controllers the game makes for its models: every kind with a maker
// installed (registerGameControllerKinds) comes in the slot that maps the
// model's roles onto it; the plain controller for a kind 1 to 3 without one.
#pragma once

#include "model/ModelControllerFactory.h"

#include <functional>

namespace kv {

class ControllerHost;
class CurrentTime;
class ModelScriptHost;

// Installs the makers of the controller kinds the game has.
void registerGameControllerKinds();

// `host` and `controllers` must outlive the maker's use (the game uninstalls
// it first); `clock` gives the present time.
ModelControllerMaker gameControllerMaker(ModelScriptHost* host, ControllerHost* controllers,
    std::function<CurrentTime()> clock);

} // namespace kv
