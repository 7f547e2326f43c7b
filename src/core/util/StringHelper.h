// Name lists for the pickers (the animation picker among them): filtering a
// list of resource or object names by a fragment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class StringHelper {
public:
    // Fills `out` with the names of `names` that contain `fragment` (with
    // `exclude`: that do not contain it), ordered by where the fragment
    // starts. A name equal to the fragment is never kept. Names are cut to
    // 127 characters.
    //
    // limit < 0: a name whose match is followed by a separator ("_", "-",
    // space, "#", "&", "~", "+", "|", ";") is dropped, so "walk" finds "walk2"
    // and "slow_walk" but not "walk_fast".
    // limit > 0: at most `limit` names are kept; once full, a new name takes
    // the place of the first kept name that matched later than it did.
    // Returns true when the limit cut in.
    static bool filterNames(const std::vector<std::string>& names, std::vector<std::string>& out,
                            const std::string& fragment, bool exclude, int32_t limit);
};

} // namespace kv
