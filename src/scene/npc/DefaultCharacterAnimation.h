// The animation a character model gets when its pose names none: the body's
// standing (or speaking) animation, or the face's, found among the animation
// names by ever shorter pieces of the model's name.
#pragma once

#include <string>
#include <vector>

namespace kv {

// `name` is the model name without its "chr_" prefix. Every piece of
// "<name>." of at least five characters (six when it ends with '_') is tried,
// from each start and from the longest down, against the animation names
// that contain it:
// - the body (face false) takes the first name with ".stay", else with
//   ".speak", that is no ".face" animation, among the names the longest
//   matching piece finds; when those have neither, `out` becomes empty;
// - the face takes the first ".face" name, shortening on until one is found.
// When no piece is found at all, `out` stays as it was. True when `out` was set.
bool defaultCharacterAnimation(const std::vector<std::string>& animations, const std::string& name, std::string& out,
    bool face);

} // namespace kv
