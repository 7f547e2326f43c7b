#include "core/script/ScriptContext.h"

#include "core/script/ScriptEngine.h"

namespace kv {

ScriptContext::ScriptContext(ScriptHost& host)
    : engine_(std::make_unique<ScriptEngine>(*this, host)), published_(std::make_unique<ScriptPublished>())
{
}

// Defined where ScriptEngine is a complete type, because unique_ptr must see it to delete it.
ScriptContext::~ScriptContext() = default;

} // namespace kv
