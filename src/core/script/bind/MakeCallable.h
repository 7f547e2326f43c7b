// Turns function pointers, member pointers and function objects into bound
// callables.
//
// makeFunction: a free function or function object, parameters as declared.
// makeMethod<T>: a member function of T (or of a base of T) gets `T&` (or
// `const T&`) as its first parameter, the script's self; a free function or
// function object is taken as declared, its first parameter being the self.
// makeConstructor<T, A...>: builds a T owned by the script.
// makeFieldGetter / makeFieldSetter: a data member as a property.
#pragma once

#include "core/script/bind/Binding.h"
#include "core/script/bind/BoundCallable.h"
#include "core/script/bind/ObjectHeader.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kv::bind {

template <typename... A>
struct TypeList {};

template <typename F>
struct Signature;

template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    using Args = TypeList<A...>;
    static constexpr bool MEMBER = false;
};
template <typename R, typename... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Args = TypeList<A...>;
    static constexpr bool MEMBER = true;
    static constexpr bool CONST = false;
};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {
    static constexpr bool CONST = true;
};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

// A function object's signature is that of its call operator without the class.
template <typename F>
struct FunctorSignature {
    using Call = Signature<decltype(&F::operator())>;
    using Result = typename Call::Result;
    using Args = typename Call::Args;
};

template <typename F>
using SignatureOf = std::conditional_t<std::is_pointer_v<F> || std::is_member_function_pointer_v<F>, Signature<F>,
                                       FunctorSignature<F>>;

template <typename F, typename R, typename... A>
std::unique_ptr<Callable> bindCallable(F function, TypeList<A...>)
{
    return std::make_unique<BoundCallable<F, R, A...>>(std::move(function));
}

template <typename F>
std::unique_ptr<Callable> makeFunction(F function)
{
    static_assert(!std::is_member_function_pointer_v<F>, "a member function is bound with method()");
    using Sig = SignatureOf<F>;
    return bindCallable<F, typename Sig::Result>(std::move(function), typename Sig::Args{});
}

// Calls a member function on the script's self.
template <typename Self, typename M, typename R, typename... A>
struct MemberCall {
    M member;
    R operator()(Self& self, A... arguments) const { return (self.*member)(std::forward<A>(arguments)...); }
};

template <typename T, typename M, typename R, typename... A>
std::unique_ptr<Callable> bindMember(M member, TypeList<A...>)
{
    using Self = std::conditional_t<Signature<M>::CONST, const T, T>;
    using Call = MemberCall<Self, M, R, A...>;
    return std::make_unique<BoundCallable<Call, R, Self&, A...>>(Call{member});
}

template <typename T, typename F>
std::unique_ptr<Callable> makeMethod(F function)
{
    if constexpr (std::is_member_function_pointer_v<F>) {
        using Sig = Signature<F>;
        static_assert(std::is_base_of_v<typename Sig::Class, T>, "the method belongs to another class");
        return bindMember<T, F, typename Sig::Result>(function, typename Sig::Args{});
    } else {
        return makeFunction(std::move(function));
    }
}

template <typename T, typename... A>
struct Construct {
    const ClassRecord* record;
    PushedResults operator()(lua_State* L, A... arguments) const
    {
        pushOwned<T>(L, *record, std::forward<A>(arguments)...);
        return PushedResults{1};
    }
};

template <typename T, typename... A>
std::unique_ptr<Callable> makeConstructor(const ClassRecord& record)
{
    using Call = Construct<T, A...>;
    return std::make_unique<BoundCallable<Call, PushedResults, lua_State*, A...>>(Call{&record});
}

template <typename T, typename C, typename M>
struct FieldGet {
    M C::*field;
    const M& operator()(const T& self) const { return self.*field; }
};

template <typename T, typename C, typename M>
struct FieldSet {
    M C::*field;
    void operator()(T& self, const M& value) const { self.*field = value; }
};

// A fixed text buffer (char name[128]) reads up to its terminator, or its
// whole size when it has none, and takes at most size - 1 characters, the
// rest zero-filled.
template <typename T, typename C, size_t N>
struct TextFieldGet {
    char (C::*field)[N];
    std::string_view operator()(const T& self) const
    {
        const char* text = self.*field;
        size_t length = 0;
        while (length < N && text[length])
            ++length;
        return std::string_view(text, length);
    }
};

template <typename T, typename C, size_t N>
struct TextFieldSet {
    char (C::*field)[N];
    void operator()(T& self, std::string_view value) const
    {
        char* text = self.*field;
        const size_t length = value.size() < N ? value.size() : N - 1;
        std::memcpy(text, value.data(), length);
        std::memset(text + length, 0, N - length);
    }
};

template <typename T, typename C, typename M>
std::unique_ptr<Callable> makeFieldGetter(M C::*field)
{
    if constexpr (std::is_array_v<M>) {
        static_assert(std::is_same_v<std::remove_extent_t<M>, char>, "only character arrays bind as fields");
        using Call = TextFieldGet<T, C, std::extent_v<M>>;
        return std::make_unique<BoundCallable<Call, std::string_view, const T&>>(Call{field});
    } else {
        using Call = FieldGet<T, C, M>;
        return std::make_unique<BoundCallable<Call, const M&, const T&>>(Call{field});
    }
}

template <typename T, typename C, typename M>
std::unique_ptr<Callable> makeFieldSetter(M C::*field)
{
    if constexpr (std::is_array_v<M>) {
        using Call = TextFieldSet<T, C, std::extent_v<M>>;
        return std::make_unique<BoundCallable<Call, void, T&, std::string_view>>(Call{field});
    } else {
        using Call = FieldSet<T, C, M>;
        return std::make_unique<BoundCallable<Call, void, T&, const M&>>(Call{field});
    }
}

// A getter as given to ClassBuilder::property: a data member or a callable.
template <typename T, typename G>
std::unique_ptr<Callable> makeGetter(G getter)
{
    if constexpr (std::is_member_object_pointer_v<G>)
        return makeFieldGetter<T>(getter);
    else
        return makeMethod<T>(std::move(getter));
}

template <typename T, typename S>
std::unique_ptr<Callable> makeSetter(S setter)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        return makeFieldSetter<T>(setter);
    else
        return makeMethod<T>(std::move(setter));
}

} // namespace kv::bind
