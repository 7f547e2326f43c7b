/*
 * Keeps one host pointer for the whole program and falls back to a default host while it is null,
 * so callers always get a usable reference. The installed host is not owned here.
 */
#include "character/CharacterHost.h"

#include "character/PathObject.h"

namespace kv {

namespace {

CharacterHost*& installedCharacterHost()
{
    static CharacterHost* host = nullptr;
    return host;
}

} // namespace

PathObject* CharacterHost::pathObject(GameObjectLink link)
{
    GameObject* object = link.object();
    // The type is checked before the cast.
    return object && object->type() == OBJECT_GRID ? static_cast<PathObject*>(object) : nullptr;
}

CharacterHost& characterHost()
{
    static CharacterHost fallback;
    CharacterHost* host = installedCharacterHost();
    return host ? *host : fallback;
}

CharacterHost* setCharacterHost(CharacterHost* host)
{
    CharacterHost* previous = installedCharacterHost();
    installedCharacterHost() = host;
    return previous;
}

} // namespace kv
