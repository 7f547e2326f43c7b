// Registers one C++ class for scripts:
//
//   bind::ClassBuilder<Color>(L, "Color")
//       .constructor<>()
//       .constructor<float, float, float, float>()
//       .field("r", &Color::r)
//       .method("set", &Color::set)
//       .method("set", &Color::setFrom)          // a second overload
//       .property("alpha", &Color::alpha, &Color::setAlpha)
//       .constant("WHITE", 0xFFFFFFFF)
//       .classof("Color");
//
// Base classes come first: .base<Parent>() right after the builder is made.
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
    ClassBuilder& constructor()
    {
        static_assert(std::is_constructible_v<T, A...>, "no such constructor");
        registrar::addConstructor(L_, record_, makeConstructor<T, A...>(record_));
        return *this;
    }

    template <typename F>
    ClassBuilder& method(const char* name, F function)
    {
        registrar::addMethod(L_, record_, name, makeMethod<T>(std::move(function)));
        return *this;
    }

    // A lua_CFunction as a method; it must keep the rules of the binding layer
    // itself (no C++ object alive when it raises an error).
    ClassBuilder& rawMethod(const char* name, lua_CFunction function)
    {
        registrar::addRawMethod(L_, record_, name, function);
        return *this;
    }

    // A read-only property: a data member, a const member function or a
    // function taking the object.
    template <typename G>
    ClassBuilder& property(const char* name, G getter)
    {
        registrar::addProperty(L_, record_, name, makeGetter<T>(std::move(getter)), nullptr);
        return *this;
    }

    template <typename G, typename S>
    ClassBuilder& property(const char* name, G getter, S setter)
    {
        registrar::addProperty(L_, record_, name, makeGetter<T>(std::move(getter)), makeSetter<T>(std::move(setter)));
        return *this;
    }

    // A data member that scripts read and write.
    template <typename C, typename M>
    ClassBuilder& field(const char* name, M C::*member)
    {
        registrar::addProperty(L_, record_, name, makeFieldGetter<T>(member), makeFieldSetter<T>(member));
        return *this;
    }

    ClassBuilder& constant(const char* name, lua_Number value)
    {
        registrar::addConstant(L_, record_, name, value);
        return *this;
    }

    // The method classof, answering `text` (the class name when null).
    ClassBuilder& classof(const char* text = nullptr)
    {
        std::string answer = text ? text : record_.name;
        return method("classof", [answer](const T&) { return answer; });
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
