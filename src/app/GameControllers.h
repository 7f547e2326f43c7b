// The controllers the game makes for its models: every kind with a maker
// installed (registerGameControllerKinds) comes in the slot that maps the
// model's roles onto it; the walking character for kind 1 until its kind is
// installed; the plain controller for any other kind 1 to 3.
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
