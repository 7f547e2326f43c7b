/*
 * Reads the line form of a sprite model into a KvModelSprite and writes it out with the model's
 * own writer. An element line appends an element and makes it current; the lines after it fill in
 * that element, and what they leave out stays as emptySpriteElement made it. Refused lines add a
 * numbered problem and reading goes on, so a model comes back even from a faulty text.
 */
#include "kvscene/PlainSpriteSource.h"

#include "kvscene/SourceLines.h"

#include <charconv>
#include <limits>
#include <set>

namespace kv {
namespace {

bool spriteSourceInt(std::string_view word, int32_t low, int32_t high, int32_t& value)
{
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

class PlainSpriteParser {
public:
    explicit PlainSpriteParser(std::vector<std::string>& problems) : problems_(problems) {}

    void line(int32_t number, const std::vector<std::string_view>& words)
    {
        number_ = number;
        if (words[0] == "element")
            return begin(words);
        if (current_ < 0)
            return problem("[" + std::string(words[0]) + "] before the first element line");
        field(words);
    }

    // Made together with the parser, so a text without elements still gives a model, one with no
    // elements added.
    std::unique_ptr<KvModelSprite> model = std::make_unique<KvModelSprite>();

private:
    void begin(const std::vector<std::string_view>& words)
    {
        // No element is current until this line has been accepted, so field lines after a refused
        // one become problems rather than changes to the element before.
        current_ = -1;
        if (words.size() != 2 && words.size() != 3)
            return problem("element takes <id> [<texture>]");
        const std::string id(words[1]);
        const std::string texture = words.size() == 3 ? std::string(words[2]) : std::string();
        if (id.size() > SpriteElement::MAX_NAME_LENGTH || texture.size() > SpriteElement::MAX_NAME_LENGTH)
            return problem("element ids and textures hold at most 127 characters");
        for (const char c : id)
            if (c >= 'A' && c <= 'Z')
                return problem("element id [" + id + "] is not in lower case: sprites would never find it");
        // Recorded only after the length and case tests, so an id refused by them is not held as
        // taken.
        if (!ids_.insert(id).second)
            return problem("element [" + id + "] is described twice");
        SpriteElement element = emptySpriteElement();
        setSpriteElementName(element.id, id.c_str());
        setSpriteElementName(element.texture, texture.c_str());
        model->elements.push_back(element);
        // An index and not a pointer, because push_back can move the elements to new memory.
        current_ = static_cast<int32_t>(model->elements.size()) - 1;
    }

    void field(const std::vector<std::string_view>& words)
    {
        SpriteElement& element = model->elements[static_cast<size_t>(current_)];
        const std::string key(words[0]);
        if (key == "place") {
            constexpr int32_t low = std::numeric_limits<int16_t>::min();
            constexpr int32_t high = std::numeric_limits<int16_t>::max();
            // Read into locals first, so a refused line leaves the element's place untouched; the
            // range tested is that of int16_t, so the casts below lose nothing.
            int32_t v[4] = {};
            if (words.size() != 5 || !spriteSourceInt(words[1], low, high, v[0]) ||
                !spriteSourceInt(words[2], low, high, v[1]) || !spriteSourceInt(words[3], low, high, v[2]) ||
                !spriteSourceInt(words[4], low, high, v[3]))
                return problem("place takes <x> <y> <dx> <dy>, whole numbers from -32768 to 32767");
            element.x = static_cast<int16_t>(v[0]);
            element.y = static_cast<int16_t>(v[1]);
            element.dx = static_cast<int16_t>(v[2]);
            element.dy = static_cast<int16_t>(v[3]);
        } else if (key == "depth") {
            if (words.size() != 2 || !sourceNumber(words[1], element.depth))
                return problem("depth takes one number");
        } else if (key == "animated" || key == "has-alpha") {
            if (words.size() != 1)
                return problem(key + " takes nothing");
            // Bits are only ever added: animated and flags 4 on the same element keep both,
            // whatever their order, and no line takes a bit away.
            element.flags |= key == "animated" ? SPRITE_ELEMENT_ANIMATED : SPRITE_ELEMENT_HAS_ALPHA;
        } else if (key == "flags") {
            int32_t bits = 0;
            if (words.size() != 2 || !spriteSourceInt(words[1], 0, std::numeric_limits<int32_t>::max(), bits))
                return problem("flags takes a whole number of 0 or more");
            element.flags |= static_cast<uint32_t>(bits);
        } else {
            problem("unknown line [" + key + "]: place, depth, animated, has-alpha or flags");
        }
    }

    void problem(const std::string& text) { problems_.push_back("line " + std::to_string(number_) + ": " + text); }

    std::vector<std::string>& problems_;
    std::set<std::string> ids_;
    int32_t current_ = -1;
    int32_t number_ = 0;
};

} // namespace

std::unique_ptr<KvModelSprite> parsePlainSprite(std::string_view text, std::vector<std::string>& problems)
{
    PlainSpriteParser parser(problems);
    forEachSourceLine(text, [&parser](int32_t number, const std::vector<std::string_view>& words) {
        parser.line(number, words);
    });
    return std::move(parser.model);
}

SceneSourceResult compilePlainSprite(std::string_view text)
{
    SceneSourceResult result;
    const std::unique_ptr<KvModelSprite> model = parsePlainSprite(text, result.problems);
    // The model is written even when problems were found, from what could be read; written reports
    // only the writer's success, so a caller has to check problems too.
    result.written = model->writeModel(result.bytes) >= 0;
    return result;
}

} // namespace kv
