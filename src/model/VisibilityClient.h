// What the scene's visibility registry needs of an object it sorts into
// areas, and what such an object asks of the registry. Models (and later
// particles) implement the first; the scene implements the second, so a
// model reaches its scene's areas without knowing the scene.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class Intersection;

enum class VisibilityKind : int32_t { MODEL, PARTICLE, OTHER };

class VisibilityClient {
public:
    virtual ~VisibilityClient() = default;

    virtual VisibilityKind visibilityKind() const = 0;
    // The object type's name, for the refusal of other kinds.
    virtual const char* visibilityTypeName() const = 0;
    virtual const std::string& visibilityName() const = 0;
    // The saved link of the object (never 0 for a live object).
    virtual int32_t visibilityLink() const = 0;
    // One part per model element or particle layer.
    virtual int32_t visibilityPartCount() const = 0;
    // The part's bounding volume; null when the part has none yet.
    virtual const Intersection* visibilityPartVolume(int32_t part) const = 0;
    // The registration index kept by the object (-1 when not registered).
    virtual int32_t visibilityIndex() const = 0;
    virtual void setVisibilityIndex(int32_t index) = 0;
    // A model whose animation plays opens the portals tied to it.
    virtual bool visibilityAnimating() const = 0;
};

class VisibilityRegistry {
public:
    virtual ~VisibilityRegistry() = default;

    virtual bool registerObject(VisibilityClient& object) = 0;
    virtual void unregisterObject(VisibilityClient& object) = 0;
    // After the object moved or changed its detail level.
    virtual void updateObject(VisibilityClient& object, bool checkVisibility) = 0;
    // Whether the object's part is drawn; an unregistered object is.
    virtual bool partVisible(const VisibilityClient& object, int32_t part) const = 0;
};

} // namespace kv
