// Stand-in until the scene subsystem is built: a scene is a named, empty
// debug scene (there is no scene data to build one from). It can be pushed
// and popped, and it keeps the clock stamp the session gives it, which is
// all the session and saved games need of it.
#pragma once

#include <string>

namespace kv {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    bool initialize() { return true; }
    // "Can't push scene [%s]: Already on stack" for a second push.
    bool push();
    bool pop();
    bool pushed() const { return pushed_; }
    // Releases what the scene owns before it is deleted.
    void release() { pushed_ = false; }

    // Game time at the end of the last loading phase.
    double clockStamp = 0.0;

private:
    std::string name_;
    bool pushed_ = false;
};

} // namespace kv
