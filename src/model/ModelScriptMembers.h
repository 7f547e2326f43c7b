// The members of the script class "Object", in groups that each live in a
// file of their own; registerModelScript puts them on one class.
#pragma once

#include "core/script/bind/ClassBuilder.h"

namespace kv {

class Model;
class ModelScriptHost;

// Links to other objects and the model's controller.
void addModelLinkMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host);

// Showing and hiding the model and its elements, the elements' data and
// texture sets, and the sprites that hide the model.
void addModelElementMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host);
// The body channel's timing as the scripts read it.
void addModelAnimationMembers(bind::ClassBuilder<Model>& object);
// The action items: names, validity and their five limits.
void addModelActionMembers(bind::ClassBuilder<Model>& object);
// How far the model's bones stand turned from their rest.
void addModelTrackingMembers(bind::ClassBuilder<Model>& object);

} // namespace kv
