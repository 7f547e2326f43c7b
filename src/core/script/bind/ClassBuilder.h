// Registers one C++ class for scripts:
//
//   bind::ClassBuilder<Color>(L, "Color")
//       .constructor<>("A white colour.")
//       .constructor<float, float, float, float>("From red, green, blue and alpha.")
//       .field("r", &Color::r, "Red, 0 to 1.")
//       .method("set", &Color::set, "Sets red, green and blue.")
//       .method("set", &Color::setFrom, "Copies another colour.")   // a second overload
//       .property("alpha", &Color::alpha, &Color::setAlpha, "Alpha, 0 to 1.")
//       .constant("WHITE", 0xFFFFFFFF, "Opaque white, as a packed number.")
//       .classof("Color");
//
// The last argument of each member is its one line for the API reference
// (docs/lua-api.md): what it does, and what a parameter means where its type
// does not say it. kvluadoc refuses to write the reference while a member
// has none. Base classes come first: .base<Parent>() right after the builder
// is made.
#pragma once

#include "core/script/bind/Binding.h"
#include "core/script/bind/MakeCallable.h"
#include "core/script/bind/Registrar.h"

#include <lua.hpp>
#include <string>
#include <type_traits>

namespace kv::bind {

template <typename T>
class ClassBuilder {
public:
    ClassBuilder(lua_State* L, const char* name) : L_(L), record_(registrar::beginClass(L, typeIdOf<T>(), name)) {}

    template <typename B>
    ClassBuilder& base()
    {
        static_assert(std::is_base_of_v<B, T>, "not a base class");
        registrar::addBase(L_, record_, typeIdOf<B>(),
                           [](void* derived) -> void* { return static_cast<B*>(static_cast<T*>(derived)); });
        return *this;
    }

    template <typename... A>
    ClassBuilder& constructor(const char* description = nullptr)
    {
        static_assert(std::is_constructible_v<T, A...>, "no such constructor");
        std::unique_ptr<Callable> made = makeConstructor<T, A...>(record_);
        made->describe(description);
        registrar::addConstructor(L_, record_, std::move(made));
        return *this;
    }

    template <typename F>
    ClassBuilder& method(const char* name, F function, const char* description = nullptr)
    {
        std::unique_ptr<Callable> bound = makeMethod<T>(std::move(function));
        bound->describe(description);
        registrar::addMethod(L_, record_, name, std::move(bound));
        return *this;
    }

    // A lua_CFunction as a method; it must keep the rules of the binding layer
    // itself (no C++ object alive when it raises an error).
    ClassBuilder& rawMethod(const char* name, lua_CFunction function, const char* description = nullptr)
    {
        registrar::addRawMethod(L_, record_, name, function, description);
        return *this;
    }

    // A read-only property: a data member, a const member function or a
    // function taking the object.
    template <typename G>
    ClassBuilder& property(const char* name, G getter, const char* description = nullptr)
    {
        registrar::addProperty(L_, record_, name, makeGetter<T>(std::move(getter)), nullptr, description);
        return *this;
    }

    template <typename G, typename S>
    ClassBuilder& property(const char* name, G getter, S setter, const char* description = nullptr)
    {
        registrar::addProperty(L_, record_, name, makeGetter<T>(std::move(getter)), makeSetter<T>(std::move(setter)),
                               description);
        return *this;
    }

    // A data member that scripts read and write.
    template <typename C, typename M>
    ClassBuilder& field(const char* name, M C::*member, const char* description = nullptr)
    {
        registrar::addProperty(L_, record_, name, makeFieldGetter<T>(member), makeFieldSetter<T>(member),
                               description);
        return *this;
    }

    ClassBuilder& constant(const char* name, lua_Number value, const char* description = nullptr)
    {
        registrar::addConstant(L_, record_, name, value, description);
        return *this;
    }

    // The method classof, answering `text` (the class name when null).
    ClassBuilder& classof(const char* text = nullptr)
    {
        std::string answer = text ? text : record_.name;
        const std::string description = "The class's name, \"" + answer + "\".";
        std::unique_ptr<Callable> bound = makeMethod<T>([answer](const T&) { return answer; });
        bound->describe(description.c_str());
        registrar::addMethod(L_, record_, "classof", std::move(bound));
        return *this;
    }

    // A remark for script writers in the API reference, such as what a
    // stand-in does not do yet.
    ClassBuilder& note(const char* text)
    {
        registrar::setNote(record_, text);
        return *this;
    }

    // Scripts reach the objects of this class through handles (see HandlePolicy).
    ClassBuilder& handles(const HandlePolicy& policy)
    {
        registrar::setHandles(record_, policy);
        return *this;
    }

private:
    lua_State* L_;
    ClassRecord& record_;
};

} // namespace kv::bind
