// The scene's visibility areas (unions of oriented boxes), the portals that
// join them, and a registration for every model and particle of the scene
// that records, per part, the areas the part touches and whether it is
// drawn. The current camera's PVSData says which areas are seen; the
// visibility rule turns that into the parts' flags.
#pragma once

#include "core/volume/IntersectionOBBox.h"
#include "model/VisibilityClient.h"
#include "scene/pvs/PVSNamedObject.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class PVSData;

struct ScenePVSArea {
    std::string name;
    std::vector<IntersectionOBBox> boxes;
    std::vector<int32_t> portals;
    // Objects that never count as inside this area.
    std::vector<PVSNamedObject> excludedObjects;
    // Objects hidden while the camera stands in this area.
    std::vector<PVSNamedObject> hidingObjects;
};

struct PVSPortalSide {
    int32_t area = -1;
    std::vector<int32_t> list;
};

struct ScenePVSPortal {
    static constexpr int32_t RESERVED_SIZE = 12;

    std::string name;
    IntersectionOBBox box;
    // The model whose animation opens the portal; empty name when none.
    PVSNamedObject attachedObject;
    std::array<PVSPortalSide, 2> sides;
    std::array<uint8_t, RESERVED_SIZE> reserved = {};
    std::vector<int32_t> excludedPortals;
    std::vector<int32_t> excludedAreas;

    // The area across the portal seen from area `from`.
    int32_t farArea(int32_t from) const { return sides[0].area != from ? sides[0].area : sides[1].area; }
};

struct PVSPartEntry {
    std::vector<int32_t> areas;
    uint8_t visible = 0;
};

struct PVSRegistration {
    int32_t link = 0;
    // Set while the object is registered in this session; a registration
    // read from a save finds its object through the registry's resolver.
    VisibilityClient* object = nullptr;
    std::vector<PVSPartEntry> parts;
    std::vector<int32_t> hidingAreas;
    std::vector<int32_t> showingAreas;

    // The visibility rule with the camera's data.
    void updateVisibility(const PVSData& pvs);
};

class ScenePVS final : public VisibilityRegistry {
public:
    // Finds the live object of a saved link; null when there is none.
    using LinkResolver = std::function<VisibilityClient*(int32_t link)>;

    ScenePVS() = default;
    // Deep copies, registrations included: the scene keeps one in its saved
    // record. The current camera and the resolver stay with each copy's owner.
    ScenePVS(const ScenePVS& other);
    ScenePVS& operator=(const ScenePVS& other);
    ScenePVS(ScenePVS&&) = default;
    ScenePVS& operator=(ScenePVS&&) = default;

    const std::vector<ScenePVSArea>& areas() const { return areas_; }
    const std::vector<ScenePVSPortal>& portals() const { return portals_; }
    // For the builders of scene data: names, lists and boxes as authored.
    std::vector<ScenePVSArea>& areas() { return areas_; }
    std::vector<ScenePVSPortal>& portals() { return portals_; }
    const std::vector<std::unique_ptr<PVSRegistration>>& registrations() const { return registrations_; }
    std::vector<std::unique_ptr<PVSRegistration>>& registrations() { return registrations_; }

    void setResolver(LinkResolver resolver) { resolver_ = std::move(resolver); }
    // The object of a registration: the registered one, else the resolver's.
    VisibilityClient* objectOf(const PVSRegistration& registration) const;

    bool registerObject(VisibilityClient& object) override;
    // Binds the object to a registration read from a save that bears its
    // link and no object yet; false when there is none.
    bool rebind(VisibilityClient& object);
    // Whether the object's index names its own live registration.
    bool holds(const VisibilityClient& object) const { return checkedIndex(object, object.visibilityIndex()) >= 0; }
    void unregisterObject(VisibilityClient& object) override;
    void updateObject(VisibilityClient& object, bool checkVisibility) override;
    bool partVisible(const VisibilityClient& object, int32_t part) const override;
    // The first area of the object's part; -1 when the object is not
    // registered, the part is out of range or in no area.
    int32_t firstArea(const VisibilityClient& object, int32_t part) const;

    // Membership of the registration at index (nothing when out of range or
    // empty); the visibility rule with `camera` when given.
    void updateObjectAt(int32_t index, const PVSData* camera);
    // The camera whose data updateObject applies (null: none, or loading).
    void setCurrentCamera(const PVSData* camera) { currentCamera_ = camera; }

    // Open unless tied to a registered model that is not animating.
    bool portalOpen(int32_t portal) const;

    // Areas and portals (no registration) of the scene data.
    void copyFrom(const ScenePVS& source);
    // Adds an area or a portal, as the scene data's writer builds them.
    void addArea(ScenePVSArea area) { areas_.push_back(std::move(area)); }
    void addPortal(ScenePVSPortal portal) { portals_.push_back(std::move(portal)); }

    // The areas-and-portals block; the reader refuses negative or oversized
    // counts and indices outside the block's own arrays, and keeps the
    // registry as it was on failure.
    [[nodiscard]] int32_t writeAreasAndPortals(DataStream& stream) const;
    [[nodiscard]] int32_t readAreasAndPortals(DataStream& stream);
    // The saved registry: the block, the slot count, then each slot (int32 0
    // for an empty one).
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);

    void release();

private:
    bool membership(PVSRegistration& registration, VisibilityClient& object, int32_t area) const;
    void updateMembership(int32_t index, PVSRegistration& registration);
    // The slot index when it holds this very object, else -1.
    int32_t checkedIndex(const VisibilityClient& object, int32_t index) const;

    std::vector<ScenePVSArea> areas_;
    std::vector<ScenePVSPortal> portals_;
    std::vector<std::unique_ptr<PVSRegistration>> registrations_;
    LinkResolver resolver_;
    const PVSData* currentCamera_ = nullptr;
};

} // namespace kv
