// What the random-character chooser asks of the game: the global script
// variables that hold the candidate tables, the current scene, and how a
// scene model is marked. The application implements it.
#pragma once

#include <cstdint>

namespace kv {

class Model;
class Scene;
class ScriptVariable;

class NpcRandomizerHost {
public:
    // The root of the global script variables, or null.
    virtual ScriptVariable* globalVariables() = 0;
    // The current scene, or null.
    virtual Scene* currentScene() = 0;
    // Whether a scene model is a random character (the value 8 of its
    // second flag word).
    virtual bool isRandomCharacter(const Model& model) = 0;
    // The texture set of the model's first element; 0 without elements.
    virtual int32_t textureSetOf(const Model& model) = 0;

protected:
    ~NpcRandomizerHost() = default;
};

} // namespace kv
