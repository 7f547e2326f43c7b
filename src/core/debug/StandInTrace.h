// A record of the calls that reach the stand-ins of subsystems not built yet,
// so tests can check the order in which the engine core calls its neighbours.
// Off unless a test turns it on.
#pragma once

#include <string>
#include <vector>

namespace kv {

void traceStandIn(const char* call);

class StandInTraceScope {
public:
    StandInTraceScope();
    ~StandInTraceScope();
    StandInTraceScope(const StandInTraceScope&) = delete;
    StandInTraceScope& operator=(const StandInTraceScope&) = delete;

    const std::vector<std::string>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<std::string> calls_;
};

} // namespace kv
