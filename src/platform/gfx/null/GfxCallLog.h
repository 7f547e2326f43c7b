// The recorder of the null backend: every device and resource call in order,
// with its arguments as numbers (resources by their id, 0 for none, floats as
// they are), so tests compare sequences without pixels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kv::platform {

struct GfxCall {
    std::string name;
    std::vector<double> args;
    // "name(a, b, c)"
    std::string text() const;
};

class GfxCallLog {
public:
    void add(const char* name, std::initializer_list<double> args = {});
    void clear() { calls_.clear(); }
    // A log that is off records nothing (for long runs that only measure).
    void setEnabled(bool enabled) { enabled_ = enabled; }

    const std::vector<GfxCall>& calls() const { return calls_; }
    int32_t size() const { return static_cast<int32_t>(calls_.size()); }
    // Calls of one name.
    int32_t count(const std::string& name) const;
    // The texts of the calls, optionally only those of the given names.
    std::vector<std::string> texts(const std::vector<std::string>& names = {}) const;
    // The newest call of a name; null when none.
    const GfxCall* last(const std::string& name) const;

private:
    std::vector<GfxCall> calls_;
    bool enabled_ = true;
};

} // namespace kv::platform
