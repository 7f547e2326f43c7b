#include "scene/npc/DefaultCharacterAnimation.h"

#include "core/util/StringHelper.h"

namespace kv {
namespace {

// Names are 128-character records: 127 characters and the terminator.
constexpr size_t DEFAULT_ANIMATION_NAME_MAX = 127;
// A ".face" is searched where it fits in the record.
constexpr size_t DEFAULT_FACE_SEARCH_POSITIONS = 123;

bool namesFaceAnimation(const std::string& name)
{
    const size_t at = name.find(".face");
    return at != std::string::npos && at < DEFAULT_FACE_SEARCH_POSITIONS;
}

// Long enough to search with: more than 4 characters, more than 5 when the
// piece ends with '_' (a bare "name_" would find every animation of a family).
bool longEnoughKey(const std::string& key)
{
    return key.size() > (key.back() == '_' ? 5u : 4u);
}

} // namespace

bool defaultCharacterAnimation(const std::vector<std::string>& animations, const std::string& name, std::string& out,
    bool face)
{
    const std::string text = (name.substr(0, DEFAULT_ANIMATION_NAME_MAX) + ".").substr(0, DEFAULT_ANIMATION_NAME_MAX);
    std::vector<std::string> found;
    for (size_t start = 0; start < text.size(); ++start) {
        const size_t after = text.size() - start - 1;
        if (after < (text[start] == '_' ? 5u : 4u))
            break;
        for (std::string key = text.substr(start); longEnoughKey(key); key.pop_back()) {
            StringHelper::filterNames(animations, found, key, false, 0);
            if (found.empty())
                continue;
            if (face) {
                for (const std::string& candidate : found) {
                    if (candidate.find(".face") != std::string::npos) {
                        out = candidate.substr(0, DEFAULT_ANIMATION_NAME_MAX);
                        return true;
                    }
                }
                continue;
            }
            for (const char* suffix : {".stay", ".speak"}) {
                for (const std::string& candidate : found) {
                    if (candidate.find(suffix) != std::string::npos && !namesFaceAnimation(candidate)) {
                        out = candidate.substr(0, DEFAULT_ANIMATION_NAME_MAX);
                        return true;
                    }
                }
            }
            out.clear();
            return true;
        }
    }
    return false;
}

} // namespace kv
