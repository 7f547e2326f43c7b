/*
 * Exposes Sprite to Lua as a table of small lambdas that forward to the sprite's own methods.
 * Scripts hold link words instead of pointers: the resolve callback turns a word back into a
 * Sprite, and toHandle produces the word for a sprite that goes out to a script. Nothing is stored
 * here, so the calls work on the state the sprite itself keeps.
 */
#include "scene/sprite/SpriteScript.h"

#include "core/object/GameObjectLink.h"
#include "core/script/bind/ClassBuilder.h"
#include "scene/Sprite.h"

#include <string>

namespace kv {

namespace {

// Sprites are reached through their repository links.
bind::HandlePolicy spriteHandles()
{
    bind::HandlePolicy handles;
    // The lookup starts from the link word and dereferences no stored pointer; a word whose object
    // is gone, or names an object of another type, gives null.
    handles.resolve = [](void*, uint64_t handle) -> void* {
        // Links are 32-bit words carried in a 64-bit handle. toHandle only widens the word, so
        // narrowing it here loses nothing.
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        // The type must be tested before the cast, because static_cast checks nothing at run time
        // and a link can name a model or a trigger just as well. The cast to Sprite* also comes
        // before the conversion to void*, since users of the pointer cast it straight back to
        // Sprite*.
        return object && object->type() == OBJECT_SPRITE ? static_cast<Sprite*>(object) : nullptr;
    };
    // The incoming void* must have been made from a Sprite*, not from a GameObject*: a cast from
    // void* cannot adjust the address for a base class.
    handles.toHandle = [](void*, void* object) -> uint64_t {
        return GameObjectLink::fromObject(static_cast<Sprite*>(object)).word();
    };
    return handles;
}

} // namespace

void registerSpriteScript(lua_State* L)
{
    // Names registered twice differ only in a trailing number, so scripts may call either form and
    // reach the same sprite method. show and hide drop the result of setVisible and give the
    // script no value, while the element calls return theirs.
    bind::ClassBuilder<Sprite>(L, "Sprite")
        .handles(spriteHandles())
        .classof("Sprite")
        .method("show", [](Sprite& self, double) { (void)self.setVisible(true); },
            "Shows the sprite and registers the textures of its shown elements; the number is not used.")
        .method("show", [](Sprite& self) { (void)self.setVisible(true); }, "Shows the sprite.")
        .method("hide", [](Sprite& self, double) { (void)self.setVisible(false); },
            "Hides the sprite and releases its textures; the number is not used.")
        .method("hide", [](Sprite& self) { (void)self.setVisible(false); }, "Hides the sprite.")
        .method("element_show", [](Sprite& self, const char* element, double) { return self.elementShow(element); },
            "(element, number): shows a hidden element (name in any case); false when it is missing (logged) or "
            "shown already. The number is not used.")
        .method("element_show", [](Sprite& self, const char* element) { return self.elementShow(element); },
            "(element): as element_show with a number.")
        .method("element_hide", [](Sprite& self, const char* element, double) { return self.elementHide(element); },
            "(element, number): hides a shown element; false when it is missing (logged) or hidden already. The "
            "number is not used.")
        .method("element_hide", [](Sprite& self, const char* element) { return self.elementHide(element); },
            "(element): as element_hide with a number.")
        .method("element_visible", [](Sprite& self, const char* element) { return self.elementVisible(element); },
            "Whether the element is shown; false when it is missing (logged).")
        .method("element_count", [](const Sprite& self) { return self.scriptElementCount(); },
            "The elements of the sprite's model; 0 when the model is not loaded.")
        .method("element_name", [](const Sprite& self, int32_t index) { return self.scriptElementName(index); },
            "The name of the element at that position (from 0); \"NOT LOADED\" without the model, \"none\" "
            "outside its elements.")
        .method("object_count", [](const Sprite& self) { return self.objectCount(); },
            "The models hidden while this sprite is the screen.")
        .method("object_name", [](const Sprite& self, int32_t position) { return self.objectName(position); },
            "The name of the hidden model at that position (from 0); \"none\" outside the list (logged) or when "
            "the model is gone.")
        .method("object_visible",
            [](Sprite& self, const char* object, bool visible) { return self.objectVisible(object, visible); },
            "(model, visible): false lists the scene's model as hidden with this screen, true takes it off; "
            "false when the scene has no such model (logged).")
        .method("particle_count", [](const Sprite& self) { return self.particleCount(); },
            "The particle effects hidden while this sprite is the screen.")
        .method("particle_name", [](const Sprite& self, int32_t position) { return self.particleName(position); },
            "The name of the hidden particle effect at that position (from 0); \"none\" outside the list "
            "(logged) or when the effect is gone.")
        .method("particle_visible",
            [](Sprite& self, const char* particle, bool visible) { return self.particleVisible(particle, visible); },
            "(effect, visible): as object_visible for the scene's particle effects.");
}

} // namespace kv
