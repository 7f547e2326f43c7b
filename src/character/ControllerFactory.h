// Makes controllers by kind. Each kind's maker is installed once at start
// (the game installs character, boat and position); a kind without a maker,
// and kinds 0 and 4 and beyond, give no controller and no message.
#pragma once

#include "model/ModelFlags.h"

#include <memory>

namespace kv {

class ControllerHost;
class CurrentTime;
class Model;
class ModelController;

using ControllerKindMaker = std::unique_ptr<ModelController> (*)(Model&, ControllerHost*, const CurrentTime&);

// Installs (or, with null, removes) the maker of a kind; the previous one.
ControllerKindMaker setControllerKindMaker(ModelControllerType type, ControllerKindMaker maker);

std::unique_ptr<ModelController> createController(ModelControllerType type, Model& model, ControllerHost* host,
    const CurrentTime& now);

} // namespace kv
