// A model element's draws: one part with its light passes or its ambient
// pass, an instancing group's part, the simplified (texture-LOD) element,
// the depth pass and the special target. The lights that touch a part are
// counted at every draw: fill lights (and, far away, every light) only add
// to the material's fill colour, the rest each make one light pass (three
// for lights drawn in three passes) up to the scene's limit.
#include "model/ModelElement.h"

#include "core/log/Logger.h"
#include "core/memory/CachePrefetch.h"
#include "model/ModelDrawHost.h"
#include "model/ModelElementDrawer.h"
#include "model/TargetHeightsDrawer.h"
#include "model/ModelElementLighting.h"
#include "model/ModelElementOwner.h"
#include "model/ModelFlags.h"
#include "model/ModelLodRanges.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvMesh.h"
#include "render/device/VideoSettings.h"
#include "render/pass/FrameView.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/pass/element/ElementPasses.h"
#include "render/pass/element/FixedElementPasses.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"

#include <bit>

namespace kv {

namespace {

// The detail level that ignores the no-light range.
constexpr int32_t DETAILS_FULL = 2;

bool drawsWithShaders(ElementPassTarget& target)
{
    return target.video().details != 0 && target.shaders().initialized();
}

// Placed in its scene's visibility set: a model kept out of the areas (a
// shadow receiver or a path-grid object) draws only with its receiving
// elements.
bool inVisibilitySet(uint32_t modelFlags)
{
    return (modelFlags & ModelFlag::ELEMENT_RECEIVER) != 0 ||
        (modelFlags & (ModelFlag::SHADOW_RECEIVER | ModelFlag::PATH_GRID)) == 0;
}

Material* partMaterial(ModelElementLod& slot, int32_t part)
{
    if (part < 0 || static_cast<size_t>(part) >= slot.materials.size())
        return nullptr;
    return slot.materials[static_cast<size_t>(part)].get();
}

// The element passes' view of the special target's camera: the matrices
// its pass left in the shader core.
FrameView targetView(ShaderCore& shaders)
{
    const ShaderGlobals& globals = shaders.globals();
    FrameView view;
    view.hasCamera = true;
    view.camera.view = std::bit_cast<Matrix4>(globals.view);
    view.camera.viewInverse = std::bit_cast<Matrix4>(globals.viewInverse);
    view.camera.projection = std::bit_cast<Matrix4>(globals.projection);
    view.camera.viewProjection = std::bit_cast<Matrix4>(globals.viewProjection);
    return view;
}

// The lights the last count of the element's parts marked used, in link
// order: what the light-mask draw lights with.
void addUsedLights(const std::vector<GameObjectLink>& links, const ModelSceneHost* scene, ModelElementDrawer& drawer)
{
    if (!scene)
        return;
    for (const GameObjectLink link : links) {
        ModelDrawLight light;
        if (scene->drawLight(link, light) && light.record && scene->lightUsed(link))
            drawer.lights.push_back(light.record);
    }
}

// The lists one part's draw works with, kept from draw to draw on their
// thread so that a draw allocates nothing. A draw that begins inside
// another (none does today) borrows lists of its own.
struct PartDrawLists {
    std::vector<CountedLight> counted;
    std::vector<int32_t> passesPerLight;
    std::vector<LightPass> plan;
    std::vector<const ElementLight*> lights;
    bool inUse = false;
};

class BorrowedPartLists {
public:
    BorrowedPartLists() : lists_(kept().inUse ? own_ : kept())
    {
        lists_.inUse = true;
        lists_.counted.clear();
        lists_.passesPerLight.clear();
        lists_.plan.clear();
        lists_.lights.clear();
    }
    ~BorrowedPartLists() { lists_.inUse = false; }
    BorrowedPartLists(const BorrowedPartLists&) = delete;
    BorrowedPartLists& operator=(const BorrowedPartLists&) = delete;
    PartDrawLists* operator->() { return &lists_; }

private:
    static PartDrawLists& kept()
    {
        thread_local PartDrawLists lists;
        return lists;
    }

    PartDrawLists own_;
    PartDrawLists& lists_;
};

// The drawer's light list in the borrowed storage for the draw, handed
// back when the draw ends.
class LentLightList {
public:
    LentLightList(std::vector<const ElementLight*>& lent, std::vector<const ElementLight*>& user)
        : lent_(lent), user_(user)
    {
        user_.swap(lent_);
    }
    ~LentLightList()
    {
        user_.swap(lent_);
        lent_.clear();
    }
    LentLightList(const LentLightList&) = delete;
    LentLightList& operator=(const LentLightList&) = delete;

private:
    std::vector<const ElementLight*>& lent_;
    std::vector<const ElementLight*>& user_;
};

} // namespace

void ModelElement::prefetchDrawState() const
{
    prefetchBytes(this, CACHE_LINE_BYTES);
    for (const ModelElementLod& slot : lods) {
        prefetchObject(slot.materials);
        prefetchObject(slot.partBoxes);
    }
    prefetchObject(lights);
    prefetchObject(currentLod);
    prefetchObject(placements);
    prefetchObject(owner_);
}

void ModelElement::prefetchPartLists() const
{
    __builtin_prefetch(lights.data());
    __builtin_prefetch(currentSlot().materials.data());
}

void ModelElement::prefetchSortState() const
{
    const ModelElementLod& slot = currentSlot();
    for (const std::unique_ptr<Material>& material : slot.materials)
        if (material)
            material->prefetchSortState();
    for (const IntersectionOBBox& box : slot.partBoxes)
        prefetchObject(box.bound);
}

void ModelElement::prefetchPartMaterial(int32_t part) const
{
    const ModelElementLod& slot = currentSlot();
    if (part >= 0 && static_cast<size_t>(part) < slot.materials.size() && slot.materials[static_cast<size_t>(part)])
        slot.materials[static_cast<size_t>(part)]->prefetchDrawState();
}

bool ModelElement::drawPart(const FrameView& view, float ownDistance, int32_t part, int32_t group)
{
    if ((flags & FLAG_PUSHED) == 0) {
        logger().error("Can't render model [%s] element [%s]. Allocate data first", owner_->memberName().c_str(),
            name().c_str());
        flags &= ~(FLAG_POTENTIALLY_VISIBLE | FLAG_IN_VIEW | FLAG_SHOWN);
        return false;
    }
    ModelDrawHost* host = owner_->drawHost();
    if (!host || part < 0)
        return true;
    ElementPassTarget& target = host->passTarget();
    const bool shaders = drawsWithShaders(target);
    const ModelLodRanges& ranges = host->lodRanges();
    const bool fill = ranges.fillLight >= 0.0f && ownDistance > ranges.fillLight;
    const bool noLight =
        ranges.noLight >= 0.0f && ownDistance > ranges.noLight && target.video().details != DETAILS_FULL;
    Material* material = partMaterial(currentSlot(), part);
    if (!material || !inVisibilitySet(owner_->modelFlags()))
        return true;

    // Light counting.
    ModelSceneHost* scene = owner_->lightHost();
    BorrowedPartLists lists;
    std::vector<CountedLight>& counted = lists->counted;
    counted.resize(lights.size());
    for (size_t link = 0; link < lights.size(); ++link) {
        if (!scene || !scene->drawLight(lights[link], counted[link].light))
            continue;
        counted[link].resolved = true;
        scene->setLightUsed(lights[link], false);
    }
    std::array<float, 3> fillColour {};
    lightPasses = countElementLights(counted, *material, fill, noLight, fillColour);
    material->ambientOffset = {fillColour[0], fillColour[1], fillColour[2], 0.0f};

    ModelElementDrawer drawer(*this, *owner_, target, view, group);
    drawer.partSelector = part;
    const LentLightList lent(lists->lights, drawer.lights);
    std::vector<int32_t>& passesPerLight = lists->passesPerLight;
    for (size_t link = 0; link < counted.size(); ++link) {
        if (!counted[link].used)
            continue;
        scene->setLightUsed(lights[link], true);
        drawer.lights.push_back(counted[link].light.record);
        passesPerLight.push_back((counted[link].light.record->flags & ELEMENT_LIGHT_THREE_PASSES) != 0 ? 3 : 1);
    }
    // The mirrored mark the geometry passes choose their cull modes by.
    if (drawer.rightHanded())
        material->flags |= Material::FLAG_MODEL;
    else
        material->flags &= ~Material::FLAG_MODEL;

    const int32_t type = material->info.type;
    if (shaders) {
        const ElementPass pass = elementPassFor(type, target.video().water, view.mirror());
        if (!pass)
            return true;
        if (material->hasFlag(Material::FLAG_MARK_ELEMENT) && lightPasses > 0) {
            const int32_t limit = scene ? scene->lightPassLimit(currentLod) : ModelSceneHost::LIGHT_PASSES_UNLIMITED;
            std::vector<LightPass>& plan = lists->plan;
            planLightPasses(passesPerLight, limit, plan);
            for (const LightPass& lit : plan)
                (void)pass(target, *material, drawer, lit.light, lit.ordinal, lit.subPass);
            if (!plan.empty())
                return true;
        }
        (void)pass(target, *material, drawer, -1, -1, 0);
        return true;
    }
    if (const FixedElementPass pass = fixedElementPassFor(type))
        (void)pass(target, *material, drawer, lightPasses > 0 ? 0 : -1);
    return true;
}

bool ModelElement::drawGroupPart(const FrameView& view, int32_t group, int32_t part)
{
    // A group stands for many models at once: no one distance chooses
    // its lights.
    return drawPart(view, 0.0f, part, group);
}

bool ModelElement::drawTextureLod(const FrameView& view)
{
    ModelDrawHost* host = owner_->drawHost();
    KvMesh* mesh = lodMesh(currentLod);
    if (!host || !mesh)
        return true;
    ModelElementLod& slot = currentSlot();
    Material* material = partMaterial(slot, 0);
    if (!material)
        return true;
    ElementPassTarget& target = host->passTarget();
    ModelElementDrawer drawer(*this, *owner_, target, view, -1);
    addUsedLights(lights, owner_->lightHost(), drawer);
    (void)renderElementFixedLightMask(target, *material, drawer);
    for (size_t stream = 0; stream < mesh->streams.size(); ++stream) {
        drawer.partSelector = -1 - static_cast<int32_t>(stream);
        drawer.drawLod(*material, true);
    }
    return true;
}

bool ModelElement::drawDepth(const FrameView& view, int32_t group)
{
    constexpr uint32_t inViewAndPushed = FLAG_IN_VIEW | FLAG_PUSHED;
    if (group < 0 && (flags & FLAG_INSTANCED) != 0)
        return false;
    if ((flags & FLAG_SHOWN) == 0 || (flags & inViewAndPushed) != inViewAndPushed)
        return false;
    ModelDrawHost* host = owner_->drawHost();
    if (!host)
        return false;
    ElementPassTarget& target = host->passTarget();
    const DepthOfField range = host->depthOfField();
    ModelElementDrawer drawer(*this, *owner_, target, view, group);
    ModelElementLod& slot = currentSlot();
    for (size_t part = 0; part < slot.materials.size(); ++part) {
        Material* material = slot.materials[part].get();
        if (!material || material->info.alphaTest != 0)
            continue;
        drawer.partSelector = static_cast<int32_t>(part);
        (void)renderElementDepth(target, *material, drawer, range);
    }
    return true;
}

bool ModelElement::drawToTarget(int32_t part, float first, float second, float third)
{
    (void)first;
    (void)second;
    ModelDrawHost* host = owner_->drawHost();
    if (!host || (flags & FLAG_SHOWN) == 0)
        return false;
    ModelElementLod& slot = currentSlot();
    Material* material = partMaterial(slot, part);
    ElementPassTarget& target = host->passTarget();
    if (!material || !target.shaders().initialized())
        return false;
    const FrameView view = targetView(target.shaders());
    ModelElementDrawer drawer(*this, *owner_, target, view, -1);
    drawer.partSelector = part;
    TargetHeightsDrawer measured(drawer, third);
    renderElementToTarget(target, *material, measured);
    return !drawer.drawFailed;
}

} // namespace kv
