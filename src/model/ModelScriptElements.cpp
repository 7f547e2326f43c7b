// The script class "Object"'s members that show and hide a model and its
// elements, read its elements' data and change their texture sets.
#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "model/ModelScriptHost.h"
#include "model/ModelScriptMembers.h"
#include "model/data/KvMesh.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kv {

namespace {

// The two texts element_name returns in place of a name. Scripts can compare against them, so
// their wording is part of what scripts see.
constexpr const char* NOT_LOADED = "NOT LOADED";
constexpr const char* INVALID_INDEX = "INVALID INDEX";

// The number of elements the model data has, 0 while it is not loaded.
int32_t dataElementCount(const Model& model)
{
    // The count is that of the shared data, not the model's own elementCount(); code that uses an
    // index on both sides has to check it against both.
    const KvModelDefault* data = model.modelData();
    return data ? static_cast<int32_t>(data->elements.size()) : 0;
}

// The mesh of the element's current level of detail; null for an index
// outside the data's elements.
const KvMesh* currentMesh(const Model& model, int32_t index)
{
    // Without model data the count is 0, so any index stops here and the dereference of
    // modelData() below cannot meet a null pointer.
    if (index < 0 || index >= dataElementCount(model))
        return nullptr;
    const KvModelElement* element = model.modelData()->elements[static_cast<size_t>(index)].get();
    if (!element)
        return nullptr;
    // The current level of detail is kept in the model's own element. Where the data has an
    // element that the model has none for, level 0 is used.
    const int32_t lod = index < model.elementCount() ? model.element(index).currentLod : 0;
    // The level is forced into the array's range: -1 reads the first level, and LOD_COUNT or more
    // reads the last.
    return &element->lods[static_cast<size_t>(std::clamp(lod, 0, Model::LOD_COUNT - 1))];
}

// Every three indices count as one triangle, so parts of 300 and 150 indices give 450 / 3 = 150.
// Null parts and parts without a positive count add nothing. The sum is kept in 64 bits so that
// many large parts cannot overflow it, and the result is capped before it is narrowed.
int32_t triangleCount(const KvMesh& mesh)
{
    int64_t indices = 0;
    for (const std::unique_ptr<KvMeshPart>& part : mesh.parts)
        if (part && part->indexCount > 0)
            indices += part->indexCount;
    return static_cast<int32_t>(std::min<int64_t>(indices / 3, std::numeric_limits<int32_t>::max()));
}

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF, which a signed char gives for bytes above 127. Only setElementTexture looks an element up
// by a lowered name; the other members here pass the name to findElement without lowering it.
std::string lowered(const char* text)
{
    std::string name = boundedName(text);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Shows or hides the named element; false, logged under the member's own
// tag, when the model has no such element.
bool showElement(Model& model, const char* text, bool shown)
{
    // The index found is also held against elementCount(), because the element is then changed
    // through the model's own list. Both failures return what the logger's error call returns,
    // which is how the log line and the false answer come from one statement.
    const std::string name = boundedName(text);
    const int32_t index = model.findElement(name);
    if (index < 0 || index >= model.elementCount())
        return shown ? logger().error("ELEMENT_SHOW: Can't find element with name [%s] in model [%s]", name.c_str(),
                           model.name().c_str())
                     : logger().error("ELEMENT_HIDE: Can't find element with name [%s] in model [%s]", name.c_str(),
                           model.name().c_str());
    if (shown)
        logger().info("Script call: Show element [%s] for model [%s]", name.c_str(), model.name().c_str());
    else
        logger().info("Script call: Hide element [%s] for model [%s]", name.c_str(), model.name().c_str());
    (void)model.setElementVisible(index, shown);
    // True means that the element exists, not that anything changed: the result of
    // setElementVisible is dropped, so showing an element that is already shown answers true as
    // well.
    return true;
}

// Lists the model among the objects the sprite hides, or takes it off the
// list (the last entry moves into its place).
bool hideForSprite(Model& model, ModelScriptHost* host, const char* text, bool hide)
{
    const std::string sprite = boundedName(text);
    // The list belongs to the host and is edited in place through this pointer. A missing host and
    // a missing sprite both end up as null and take the same error path.
    std::vector<int32_t>* hidden = host ? host->spriteHiddenObjects(model, sprite) : nullptr;
    if (!hidden)
        return hide ? logger().error("Can't hide object [%s] for sprite [%s]: Sprite NOT found", model.name().c_str(),
                          sprite.c_str())
                    : logger().error("Can't show object [%s] for sprite [%s]: Sprite NOT found", model.name().c_str(),
                          sprite.c_str());
    const int32_t own = model.selfLink();
    const auto found = std::find(hidden->begin(), hidden->end(), own);
    // The model is listed at most once, so a single show_sprite undoes any number of hide_sprite
    // calls.
    if (hide && found == hidden->end())
        hidden->push_back(own);
    // The hide flag must be tested before the iterator: the push_back above may have moved the
    // list's storage, after which found can no longer be used.
    if (!hide && found != hidden->end()) {
        *found = hidden->back();
        // Removal does not keep the order: taking 4 out of 4, 7, 9 leaves 9, 7. If the model is
        // the last entry, it is copied onto itself and then dropped.
        hidden->pop_back();
    }
    if (hide)
        logger().info("Script call: Hide object [%s] for sprite [%s]", model.name().c_str(), sprite.c_str());
    else
        logger().info("Script call: Show object [%s] for sprite [%s]", model.name().c_str(), sprite.c_str());
    return true;
}

// Moves one element to another texture set; the model is lit again either
// way, so a script can ask for a relight by naming the set it has.
bool setElementTexture(Model& model, const char* text, int32_t set)
{
    const std::string name = lowered(text);
    const int32_t index = model.findElement(name);
    if (index < 0 || index >= model.elementCount())
        return logger().error("Can't find element with name [%s] in model [%s]", name.c_str(), model.name().c_str());
    // The element keeps its set in a byte of its flags: a set the model
    // would not take is not written there either.
    if (set < 0 || set >= Model::MODEL_TEXTURE_SETS) {
        // A set out of range is not a failure for the script: it is logged, set 0 is used in its
        // place and the call still answers true.
        logger().error("Invalid texture set [%i] for model [%s]: Choice default value", set, model.name().c_str());
        set = 0;
    }
    // The set is written only when it differs from the one the element has, and before the
    // relight, so that the model is lit with the new set in place.
    ModelElement& element = model.element(index);
    if (element.textureSet() != static_cast<uint32_t>(set))
        (void)element.applyTextureSet(static_cast<uint32_t>(set));
    (void)model.relight();
    return true;
}

} // namespace

// The host pointer is captured by the two sprite members and used at each call, so a host that is
// given must outlive the script class. With a null host those two log an error and answer false,
// and the other members work as usual.
void addModelElementMembers(bind::ClassBuilder<Model>& object, ModelScriptHost* host)
{
    object
        .method("hide", [](Model& self, float fade) { (void)self.setVisible(false, fade); },
            "Hides the model; the fade time in seconds neither delays nor softens it.")
        .method("hide", [](Model& self) { (void)self.setVisible(false, 0.0f); }, "Hides the model at once.")
        .method("show", [](Model& self, float fade) { (void)self.setVisible(true, fade); },
            "Shows the model; the fade time in seconds neither delays nor softens it.")
        .method("show", [](Model& self) { (void)self.setVisible(true, 0.0f); }, "Shows the model at once.")
        .method("hide_sprite",
            [host](Model& self, const char* sprite) { return hideForSprite(self, host, sprite, true); },
            "Hides the model while the sprite of its own scene of that name is the screen; false, logged, "
            "without such a sprite.")
        .method("show_sprite",
            [host](Model& self, const char* sprite) { return hideForSprite(self, host, sprite, false); },
            "Stops the sprite of that name hiding the model (true also when it did not); false, logged, "
            "without such a sprite.")
        .method("highlight",
            [](Model& self, bool on) {
                for (int32_t i = 0; i < self.elementCount(); ++i) {
                    // Only the highlight bit is set or cleared; the other bits, such as the shown
                    // flag, keep their values. Elements outside the model's own list are not
                    // touched.
                    ModelElement& element = self.element(i);
                    element.flags = on ? element.flags | ModelElement::FLAG_HIGHLIGHTED
                                       : element.flags & ~ModelElement::FLAG_HIGHLIGHTED;
                }
            },
            "Marks every element of the model highlighted (true) or not (false).")
        .method("element_hide", [](Model& self, const char* name) { return showElement(self, name, false); },
            "Hides the element of that name; false, logged, when the model has none.")
        .method("element_show", [](Model& self, const char* name) { return showElement(self, name, true); },
            "Shows the element of that name; false, logged, when the model has none.")
        .method("element_visible",
            [](const Model& self, const char* text) {
                const std::string name = boundedName(text);
                const int32_t index = self.findElement(name);
                if (index < 0 || index >= self.elementCount())
                    return logger().error("ELEMENT_VISIBLE: Can't find element with name [%s] in model [%s]",
                        name.c_str(), self.name().c_str());
                // Reads the element's own flag alone; the visibility of the model as a whole is
                // not asked here.
                return (self.element(index).flags & ModelElement::FLAG_SHOWN) != 0;
            },
            "Whether the element of that name is shown; false, logged, when the model has none.")
        .method("element_count", [](const Model& self) { return dataElementCount(self); },
            "The number of elements of the model data; 0 while it is not loaded.")
        .method("element_name",
            [](const Model& self, int32_t index) -> std::string {
                // This test must come first: without data the element count is 0, so every index
                // would otherwise be reported as invalid instead of not loaded.
                if (!self.modelData())
                    return NOT_LOADED;
                // An empty slot in the data counts as an invalid index too, since there is no
                // element to take a name from.
                if (index < 0 || index >= dataElementCount(self) ||
                    !self.modelData()->elements[static_cast<size_t>(index)])
                    return INVALID_INDEX;
                return self.modelData()->elements[static_cast<size_t>(index)]->name;
            },
            "The name of element index (from 0); \"NOT LOADED\" while the model data is not loaded, "
            "\"INVALID INDEX\" outside the elements.")
        .method("element_materials",
            [](const Model& self, int32_t index) {
                const KvMesh* mesh = currentMesh(self, index);
                // Every part of the mesh is counted, even a null one, whereas triangleCount skips
                // null parts.
                return mesh ? static_cast<int32_t>(mesh->parts.size()) : 0;
            },
            "The number of materials of element index's current level of detail; 0 outside the elements or "
            "while the model data is not loaded.")
        .method("element_triangles",
            [](const Model& self, int32_t index) {
                const KvMesh* mesh = currentMesh(self, index);
                return mesh ? triangleCount(*mesh) : 0;
            },
            "The number of triangles of element index's current level of detail; 0 outside the elements or "
            "while the model data is not loaded.")
        .method("set_element_texture",
            [](Model& self, const char* name, int32_t set) { return setElementTexture(self, name, set); },
            "Gives the element of that name the texture set (0 to 99) and lights the model again; false, "
            "logged, when the model has no such element.")
        .property("texture",
            [](const Model& self) {
                // The first element speaks for the whole model. After set_element_texture has
                // changed a single element, the others may have a different set from the one read
                // here.
                return self.elementCount() > 0 ? static_cast<int32_t>(self.element(0).textureSet()) : 0;
            },
            [](Model& self, int32_t set) { (void)self.setTextureSet(set); },
            "The texture set of the model's first element (0 without elements); writing gives every element "
            "the set (0 to 99) and lights the model again.");
}

} // namespace kv
