// Where models get their controllers: the application installs a maker of
// controllers by kind at start (the character kinds live above models).
// Without one a model gets the plain, recording controller for kinds 1 to 3
// and none for any other kind.
#pragma once

#include "model/ModelControllerSlot.h"

#include <functional>
#include <memory>

namespace kv {

class Model;

using ModelControllerMaker = std::function<std::unique_ptr<ModelControllerSlot>(ModelControllerType, Model&)>;

// Replaces the installed maker (an empty one uninstalls it); the previous
// maker.
ModelControllerMaker setModelControllerMaker(ModelControllerMaker maker);

// A controller of the kind for the model, or null for a kind that cannot be
// made (no message).
std::unique_ptr<ModelControllerSlot> createModelController(ModelControllerType type, Model& model);

} // namespace kv
