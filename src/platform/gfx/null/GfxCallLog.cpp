/*
 * Stores device calls as a name with numeric arguments, in the order they were added, and answers
 * queries by scanning that list. text turns one call into a line that can be compared.
 */
#include "platform/gfx/null/GfxCallLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::platform {

std::string GfxCall::text() const
{
    std::string result = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        char number[64];
        const double value = args[i];
        // Below 9.0e15 a double holds whole numbers exactly and fits a long long, so 640.0 prints
        // as 640 and 0.5 as 0.5. NaN fails the test and takes the other branch.
        if (std::fabs(value) < 9.0e15 && value == std::trunc(value)) {
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value));
        } else {
            // Nine significant digits are enough to tell any two floats apart.
            std::snprintf(number, sizeof(number), "%.9g", value);
        }
        if (i > 0) {
            result += ", ";
        }
        result += number;
    }
    return result + ")";
}

void GfxCallLog::add(const char* name, std::initializer_list<double> args)
{
    if (!enabled_) {
        return;
    }
    calls_.push_back({name, args});
}

int32_t GfxCallLog::count(const std::string& name) const
{
    return static_cast<int32_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const GfxCall& call) { return call.name == name; }));
}

std::vector<std::string> GfxCallLog::texts(const std::vector<std::string>& names) const
{
    std::vector<std::string> result;
    for (const GfxCall& call : calls_) {
        if (names.empty() || std::find(names.begin(), names.end(), call.name) != names.end()) {
            result.push_back(call.text());
        }
    }
    return result;
}

const GfxCall* GfxCallLog::last(const std::string& name) const
{
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
        if (it->name == name) {
            // Points into calls_, so a later add or clear can invalidate it.
            return &*it;
        }
    }
    return nullptr;
}

} // namespace kv::platform
