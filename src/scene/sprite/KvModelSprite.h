// The sprite model: the data behind the sprites of a 2D scene, a list of
// named elements in file order (a sprite's element states follow that
// order). Read-only while the game runs; sprites read an element's name and
// texture name, the rest is kept, written and exported as authored.
//
// A .sprite file is a model data file of type 1: the model header (uint32
// MODEL_MAGIC, uint32 model type, uint32 header word, 48-byte pose) and then
// the body, a uint32 element count and that many element records
// (SpriteElement). Every count and length is outside input: a count the
// bytes left cannot hold, or a name longer than its buffer, is refused.
//
// It is the model data of type 1: the model header reader (KvModel::
// readHeader) makes one through the scene's model kinds, and the sprite data
// manager keeps them as its resources.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/resource/ResourceData.h"
#include "model/data/KvModel.h"
#include "scene/sprite/SpriteElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class XmlTag;

class KvModelSprite final : public ResourceData, public KvModel {
public:
    static constexpr uint32_t MODEL_MAGIC = 0xFA840097u;
    static constexpr uint32_t MODEL_TYPE_SPRITE = 1;
    // The model header's bytes before the body.
    static constexpr int32_t MODEL_HEADER_BYTES = 4 + 4 + 4 + static_cast<int32_t>(sizeof(PoseMatrix));

    KvModelSprite() = default;

    // The sprite data manager's header reader: the model header (which must
    // name a sprite model) and the body; bytes read or negative, with `out`
    // empty then.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvModelSprite>& out);

    // The model header and the body, as create reads them; bytes read or the
    // first negative result.
    [[nodiscard]] int32_t readModel(DataStream& stream);
    // The whole .sprite file; bytes written or the first negative result.
    [[nodiscard]] int32_t writeModel(DataStream& stream) const;

    // With withBody false nothing is read (0). Otherwise the elements are
    // replaced by the stored ones; bytes read or the first negative result
    // (the model then keeps no elements). `context` is not used.
    [[nodiscard]] int32_t readBody(DataStream& stream, bool withBody, const char* context);
    // With withBody false nothing is written (0); otherwise the count and
    // every element; bytes written or the first negative result.
    [[nodiscard]] int32_t writeBody(DataStream& stream, bool withBody, const char* context) const;

    // The model's part of the model export: "elements" with its "count" and a
    // "sprite" per element, flagged "animated" and "has-alpha".
    void writeXml(XmlTag& parent) const;

    // The model data's view of the same operations: the body through
    // readBody and writeBody, the export as a "model" tag of type "sprite"
    // holding writeXml's part, release frees the elements.
    int32_t type() const override { return TYPE_SPRITE; }
    [[nodiscard]] int32_t read(DataStream& stream, bool header, const char* resourceName) override
    {
        return readBody(stream, header, resourceName);
    }
    [[nodiscard]] int32_t write(DataStream& stream, bool header) const override
    {
        return writeBody(stream, header, nullptr);
    }
    void exportXml(XmlTag& parent) const override;
    bool release() override { return release(nullptr); }
    // Frees the elements; the name is not used.
    bool release(const char* name);
    void releaseHeader(const char* name) override { (void)release(name); }

    // Index of the first element whose id equals `name` lower-cased (cut to
    // 127 characters), or -1. Ids that are not in lower case are never found.
    int32_t findElement(const char* name) const;

    int32_t elementCount() const { return static_cast<int32_t>(elements.size()); }
    const SpriteElement& elementAt(int32_t index) const { return elements[static_cast<size_t>(index)]; }

    // The header word and the pose are the model data's (KvModel).
    std::vector<SpriteElement> elements;
};

// The sprites' script answers about their model, which may not be loaded
// (null): "element_count" is 0 then; "element_name" is "NOT LOADED" then,
// and "none" for a position outside the model's elements, as the sprite's
// other name queries answer.
int32_t spriteElementCount(const KvModelSprite* model);
std::string spriteElementName(const KvModelSprite* model, int32_t index);

} // namespace kv
