#include "kvluadoc/LuaApiReference.h"

#include "core/script/bind/Binding.h"
#include "core/script/bind/OverloadSet.h"
#include "core/script/bind/Property.h"

#include <charconv>
#include <map>
#include <set>
#include <sstream>

namespace kv::luadoc {
namespace {

using bind::Binding;
using bind::Callable;
using bind::ClassRecord;
using bind::OverloadSet;

// Global name -> Lua type name, read raw.
std::map<std::string, std::string> globalsOf(lua_State* L)
{
    std::map<std::string, std::string> globals;
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING)
            globals[lua_tostring(L, -2)] = luaL_typename(L, -1);
        lua_pop(L, 1);
    }
    return globals;
}

std::map<std::string, std::string> standardGlobals()
{
    lua_State* plain = luaL_newstate();
    if (!plain)
        return {};
    luaL_openlibs(plain);
    std::map<std::string, std::string> globals = globalsOf(plain);
    lua_close(plain);
    return globals;
}

// In the C locale whatever the process's: 0.5, 255, 4294967295.
std::string numberText(double value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : "?";
}

std::string anchor(const std::string& className)
{
    std::string text;
    for (const char c : className)
        text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string classLink(const std::string& className)
{
    return "[`" + className + "`](#" + anchor(className) + ")";
}

std::string typeText(const std::string& type)
{
    return type.empty() ? "" : "`" + type + "`";
}

// "(number, string)" from the types from `skip` on.
std::string parameterText(const Callable& callable, const Binding& binding, size_t skip)
{
    const std::vector<std::string> types = callable.parameterTypes(binding);
    std::string text;
    for (size_t i = skip; i < types.size(); ++i)
        text += (text.empty() ? "" : ", ") + types[i];
    return "(" + text + ")";
}

// The descriptions each registration gives, checked as they are written:
// one that is missing or not one line is noted by the registration's name.
class Descriptions {
public:
    std::string cell(const std::string& description, const std::string& what)
    {
        if (description.empty() || description.find_first_of("\r\n") != std::string::npos) {
            undescribed_.push_back(what);
            return "";
        }
        // A bar would end the table's cell.
        std::string text;
        for (const char c : description)
            text += c == '|' ? std::string("\\|") : std::string(1, c);
        return text;
    }
    std::vector<std::string>& undescribed() { return undescribed_; }

private:
    std::vector<std::string> undescribed_;
};

void writeOverloads(std::ostream& out, const std::string& name, const OverloadSet& set, const Binding& binding,
                    size_t skip, const std::string& owner, Descriptions& descriptions)
{
    bool first = true;
    for (const auto& candidate : set.candidates()) {
        out << "| " << (first ? "`" + name + "`" : "") << " | `" << parameterText(*candidate, binding, skip) << "` | "
            << typeText(candidate->resultType(binding)) << " | "
            << descriptions.cell(candidate->description(),
                                 owner + name + (set.candidates().size() > 1 ? parameterText(*candidate, binding, skip)
                                                                              : ""))
            << " |\n";
        first = false;
    }
}

void writeClass(std::ostream& out, const ClassRecord& record, const Binding& binding, Descriptions& descriptions)
{
    out << "### " << record.name << "\n\n";
    if (!record.note.empty())
        out << "*" << record.note << "*\n\n";
    for (const bind::BaseLink& base : record.bases)
        out << "Derives from " << classLink(base.base->name)
            << ": its methods, properties and constants are this class's too.\n\n";
    if (record.constructors) {
        out << "Constructors (`" << record.name << "(...)` makes an object the script owns):\n\n";
        for (const auto& candidate : record.constructors->candidates()) {
            const std::string call = record.name + parameterText(*candidate, binding, 0);
            out << "- `" << call << "`: " << descriptions.cell(candidate->description(), call) << "\n";
        }
        out << "\n";
    } else {
        out << "Scripts get its objects from the engine; they cannot make one.\n\n";
    }
    const std::string owner = record.name + ".";
    if (!record.ownMethods.empty() || !record.rawMethods.empty()) {
        out << "Methods (`object:name(...)`), one line per overload:\n\n"
            << "| method | parameters | result | what it does |\n|---|---|---|---|\n";
        for (const auto& [name, set] : record.ownMethods)
            writeOverloads(out, name, *set, binding, 1, owner, descriptions);
        for (const std::string& name : record.rawMethods) {
            const auto described = record.rawMethodDescriptions.find(name);
            out << "| `" << name << "` | checked by the method itself | | "
                << descriptions.cell(described == record.rawMethodDescriptions.end() ? "" : described->second,
                                     owner + name)
                << " |\n";
        }
        out << "\n";
    }
    if (!record.ownProperties.empty()) {
        out << "Properties (`object.name`):\n\n| property | type | access | what it is |\n|---|---|---|---|\n";
        for (const auto& [name, property] : record.ownProperties) {
            const std::string type = property->getter ? property->getter->resultType(binding) : "";
            out << "| `" << name << "` | " << (type.empty() ? "any" : typeText(type)) << " | "
                << (property->setter ? "read/write" : "read") << " | "
                << descriptions.cell(property->description, owner + name) << " |\n";
        }
        out << "\n";
    }
    if (!record.constants.empty()) {
        out << "Constants (`" << record.name << ".NAME`):\n\n| constant | value | what it means |\n|---|---|---|\n";
        for (const auto& [name, value] : record.constants) {
            const auto described = record.constantDescriptions.find(name);
            out << "| `" << name << "` | " << numberText(value) << " | "
                << descriptions.cell(described == record.constantDescriptions.end() ? "" : described->second,
                                     owner + name)
                << " |\n";
        }
        out << "\n";
    }
}

} // namespace

LuaApiReference writeLuaApiReference(const ReferenceInput& input)
{
    lua_State* L = input.state;
    const Binding* binding = Binding::find(L);
    if (!binding)
        return {};
    const std::map<std::string, std::string> standard = standardGlobals();
    const std::map<std::string, std::string> present = globalsOf(L);

    std::set<std::string> classNames;
    for (const ClassRecord* record : binding->classes())
        classNames.insert(record->name);

    Descriptions descriptions;
    std::ostringstream out;
    out << "# Lua API reference\n\n"
        << "<!-- Written by tools/kvluadoc from the engine's script registrations; do not edit by hand.\n"
        << "     Rewrite it with: " << input.regenerate << " -->\n\n"
        << "Everything the engine gives the game's Lua 5.1 scripts, made from the binding layer's own\n"
        << "registrations, each with the one line its registration gives it: a test fails when this file\n"
        << "and the registrations differ. The guide to making a game is [making-a-game.md](making-a-game.md).\n\n"
        << "Types are named as scripts see them: `number`, `string`, `boolean`, `any` (any value), or a\n"
        << "class (an object of that class; as a parameter an object of a class derived from it fits\n"
        << "too, and where the parameter may be missing, nil). A method's line gives its parameters\n"
        << "after the object itself; of several lines the engine calls the one whose parameter count\n"
        << "and types fit the arguments, and an error lists them all when none does.\n\n";
    if (!input.introduction.empty())
        out << input.introduction << (input.introduction.back() == '\n' ? "\n" : "\n\n");

    out << "## Lua's own globals\n\n"
        << "Lua 5.1's standard libraries are all there (base, package, table, io, os, string, math, debug,\n"
        << "coroutine)";
    std::vector<std::string> removed;
    for (const auto& [name, type] : standard) {
        if (!present.count(name))
            removed.push_back(name);
    }
    if (!removed.empty()) {
        out << ", except:";
        for (size_t i = 0; i < removed.size(); ++i)
            out << (i ? ", " : " ") << "`" << removed[i] << "`";
    }
    out << ".\n\n";

    out << "## Global functions\n\n| function | parameters | result | what it does |\n|---|---|---|---|\n";
    std::vector<std::string> others;
    for (const auto& [name, type] : present) {
        if (standard.count(name) || classNames.count(name) || binding->globalObjects().count(name))
            continue;
        const auto raw = binding->rawGlobals().find(name);
        const auto bound = binding->globalFunctions().find(name);
        if (raw != binding->rawGlobals().end()) {
            out << "| `" << name << "` | `" << raw->second.parameters << "` | | "
                << descriptions.cell(raw->second.description, "global function " + name) << " |\n";
        } else if (bound != binding->globalFunctions().end() && bound->second) {
            writeOverloads(out, name, *bound->second, *binding, 0, "global function ", descriptions);
        } else {
            others.push_back(name + "` (a " + type + ")");
        }
    }
    out << "\n";
    if (!others.empty()) {
        out << "Other globals the engine sets, which no registration describes:";
        for (size_t i = 0; i < others.size(); ++i)
            out << (i ? ", `" : " `") << others[i];
        out << ".\n\n";
    }

    out << "## Global objects\n\nEngine objects, which live as long as the game; scripts never free them.\n\n"
        << "| name | class | what it is |\n|---|---|---|\n";
    for (const auto& [name, record] : binding->globalObjects()) {
        out << "| `" << name << "` | " << classLink(record->name);
        if (!present.count(name))
            out << " (empty here: it is set once its data is loaded at start)";
        out << " | " << descriptions.cell(binding->globalObjectDescription(name), "global " + name) << " |\n";
    }
    out << "\n## Classes\n\n"
        << "Each class is also a global table of its name, holding its methods and constants.\n\n";
    for (const ClassRecord* record : binding->classes())
        writeClass(out, *record, *binding, descriptions);

    if (!input.modulesToCome.empty()) {
        out << "## Still to come\n\n"
            << "The script classes of these modules come with their subsystems, which are stand-ins today:\n\n";
        for (const std::string& title : input.modulesToCome)
            out << "- " << title << "\n";
    }
    LuaApiReference reference;
    reference.undescribed = std::move(descriptions.undescribed());
    if (!reference.undescribed.empty())
        return reference;
    reference.text = out.str();
    while (reference.text.size() > 1 && reference.text[reference.text.size() - 1] == '\n' &&
           reference.text[reference.text.size() - 2] == '\n')
        reference.text.pop_back();
    return reference;
}

std::string firstDifference(const std::string& committed, const std::string& generated)
{
    if (committed == generated)
        return "";
    std::istringstream a(committed);
    std::istringstream b(generated);
    std::string lineA;
    std::string lineB;
    for (int32_t number = 1;; ++number) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            return "the texts differ in their line ends";
        if (!moreA || !moreB || lineA != lineB) {
            return "line " + std::to_string(number) + ":\n  committed: " + (moreA ? lineA : "(end of file)") +
                   "\n  generated: " + (moreB ? lineB : "(end of file)");
        }
    }
}

} // namespace kv::luadoc
