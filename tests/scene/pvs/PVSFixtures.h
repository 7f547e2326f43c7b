// Small visibility scenes for the registry and walk tests: boxes along the
// z axis, objects that are a sphere per part.
#pragma once

#include "core/volume/IntersectionSphere.h"
#include "model/VisibilityClient.h"
#include "scene/pvs/ScenePVS.h"

#include <string>
#include <vector>

namespace kv::test {

// Places a box with no rotation: the pose is a pure translation, and the half extents go in as its
// scale. A half extent of 2 at z = -4 therefore spans z from -6 to -2.
inline IntersectionOBBox pvsBox(const Vector3& centre, const Vector3& halfExtents)
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), halfExtents);
    return box;
}

inline ScenePVSArea pvsArea(const std::string& name, const Vector3& centre, const Vector3& halfExtents,
                            std::vector<int32_t> portals)
{
    ScenePVSArea area;
    area.name = name;
    area.boxes.push_back(pvsBox(centre, halfExtents));
    // These are indices into the registry's portal list. The portals need not exist yet:
    // buildCorridor adds its areas first and its portals afterwards.
    area.portals = std::move(portals);
    return area;
}

// A thin opening across z at `z`, two by two metres.
inline ScenePVSPortal pvsPortal(const std::string& name, float z, int32_t side0, int32_t side1)
{
    ScenePVSPortal portal;
    portal.name = name;
    portal.box = pvsBox({0.0f, 0.0f, z}, {1.0f, 1.0f, 0.05f});
    // Side 0 and side 1 hold the indices of the areas that the opening joins, so both follow the
    // order of the addArea calls.
    portal.sides[0].area = side0;
    portal.sides[1].area = side1;
    return portal;
}

class FakeVisibilityObject final : public VisibilityClient {
public:
    FakeVisibilityObject(std::string name, std::vector<Vector3> parts, int32_t link,
                         VisibilityKind kind = VisibilityKind::MODEL)
        : name_(std::move(name)), kind_(kind), link_(link)
    {
        // With `add` set, place ignores the part number and appends, so parts are numbered in the
        // order of the list.
        for (const Vector3& centre : parts)
            place(static_cast<int32_t>(volumes_.size()), centre, true);
    }

    // Replacing needs a part that exists, since the index is not checked. The registry is not told
    // of a move; a test has to call updateObject itself.
    void place(int32_t part, const Vector3& centre, bool add = false)
    {
        IntersectionSphere sphere;
        sphere.setPoseUniform(PoseMatrix::translation(centre), 0.25f);
        if (add)
            volumes_.push_back(sphere);
        else
            volumes_[static_cast<size_t>(part)] = sphere;
    }

    VisibilityKind visibilityKind() const override { return kind_; }
    const char* visibilityTypeName() const override { return kind_ == VisibilityKind::OTHER ? "Sound" : "Model"; }
    const std::string& visibilityName() const override { return name_; }
    int32_t visibilityLink() const override { return link_; }
    int32_t visibilityPartCount() const override { return static_cast<int32_t>(volumes_.size()); }
    const Intersection* visibilityPartVolume(int32_t part) const override
    {
        // The pointer goes into the vector: replacing a part keeps it valid, appending one may
        // not.
        return &volumes_[static_cast<size_t>(part)];
    }
    int32_t visibilityIndex() const override { return index_; }
    void setVisibilityIndex(int32_t index) override { index_ = index; }
    bool visibilityAnimating() const override { return animating; }

    bool animating = false;

private:
    std::string name_;
    VisibilityKind kind_;
    int32_t link_;
    std::vector<IntersectionSphere> volumes_;
    // -1 stands for "not registered"; the registry writes its slot number here through
    // setVisibilityIndex.
    int32_t index_ = -1;
};

// A corridor along -z: area 0 "hall" around the origin, area 1 "stairs"
// behind portal 0 at z = -2, area 2 "cellar" behind portal 1 at z = -6,
// area 3 "porch" behind portal 2 at z = +2.
inline void buildCorridor(ScenePVS& pvs)
{
    // Neighbouring boxes share a face: the hall ends at z = -2, where the stairs begin. An object
    // there touches both areas. The last argument names portals by the order of the addPortal
    // calls below, so reordering either group breaks the links.
    pvs.addArea(pvsArea("hall", {0, 0, 0}, {2, 2, 2}, {0, 2}));
    pvs.addArea(pvsArea("stairs", {0, 0, -4}, {2, 2, 2}, {0, 1}));
    pvs.addArea(pvsArea("cellar", {0, 0, -8}, {2, 2, 2}, {1}));
    pvs.addArea(pvsArea("porch", {0, 0, 4}, {2, 2, 2}, {2}));
    pvs.addPortal(pvsPortal("hall_stairs", -2.0f, 0, 1));
    pvs.addPortal(pvsPortal("stairs_cellar", -6.0f, 1, 2));
    pvs.addPortal(pvsPortal("hall_porch", 2.0f, 0, 3));
}

} // namespace kv::test
