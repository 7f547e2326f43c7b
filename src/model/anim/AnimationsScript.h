// The object behind the script global `animations`: the names of the
// animation files (.ani4) of one set of the packages ("shared" or
// "levels"), grouped by the prefix up to their first dot (all animations
// of one character), so that scripts can list what a model could play.
// It reads the packages' listing only and loads no animation; its lists
// are built on demand and not kept in step with later package changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace kv {

class AnimationDataManagerScript {
public:
    static constexpr int32_t NAME_LIMIT = 127;
    static constexpr const char* SHARED_SET = "shared";
    static constexpr const char* LEVELS_SET = "levels";

    // The names (without extension) of the .ani4 files under a set's mask.
    using Listing = std::function<std::vector<std::string>(std::string_view mask)>;

    explicit AnimationDataManagerScript(Listing listing) : listing_(std::move(listing)) {}

    bool shared() const { return shared_; }
    // A different set lists the groups again, deselects and lists the names.
    void setShared(bool shared);
    // The selected group's name; "" when none is.
    std::string group() const;
    // Null or empty deselects and leaves the names; a listed group is
    // selected, another is reported ("Can't select animation group %s: NOT
    // found") and the selection kept; both list the names again.
    void selectGroup(const char* name);
    int32_t groupCount();
    // "INVALID INDEX", reported, outside the groups.
    std::string groupName(int32_t index);
    int32_t count();
    // "Invalid INDEX", silently, outside the names.
    std::string name(int32_t index);
    // The group named by the longest tail of the text (lower-cased, a dot
    // added), or "".
    std::string findGroup(const char* text);

    void listGroups();
    void listNames();

private:
    std::vector<std::string> files() const;

    Listing listing_;
    int32_t selected_ = -1;
    std::vector<std::string> groups_;
    std::vector<std::string> names_;
    bool shared_ = true;
};

// The script class "Animations" and the global `animations` over `script`.
void registerAnimationsScript(lua_State* L, AnimationDataManagerScript& script);

} // namespace kv
