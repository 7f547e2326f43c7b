// The members of the script class "Object", in groups that each live in a
// file of their own; registerModelScript puts them on one class.
#pragma once

#include "core/script/bind/ClassBuilder.h"

namespace kv {

class Model;
class ModelScriptHost;

// Links to other objects and the model's controller.
void addModelLinkMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host);

// How far the model's bones stand turned from their rest.
void addModelTrackingMembers(bind::ClassBuilder<Model>& object);

} // namespace kv
