// Stand-in until the resource managers are built: a data manager with no
// entries. Preloading finds nothing to load, which is no failure.
#pragma once

namespace kv {

class DataManagerStandIn {
public:
    bool preload() { return true; }
    void releaseAll() {}
};

} // namespace kv
