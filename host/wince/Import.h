// How the handheld program calls Windows CE: each imported function is declared here
// with its real name and called like any function; a thunk of two instructions jumps
// through the function's slot in the import address table, which the system fills when
// it loads the program. tools/pe reads the records the thunks leave and writes the
// import directory.
//
// Windows CE's calling convention and the AAPCS the compiler uses agree on word-sized
// arguments in r0-r3 and then on the stack, but not on 64-bit values, records passed or
// returned by value, enum sizes or wchar_t. So every imported function takes and
// returns 32-bit integers and pointers only, and the compiler checks that here.
#pragma once

#include <cstdint>
#include <type_traits>

namespace wince {

template <class T>
struct WordSized : std::bool_constant<(std::is_integral_v<T> || std::is_pointer_v<T>) && sizeof(T) == 4> {};
template <>
struct WordSized<void> : std::false_type {};

template <class Function>
struct NeutralCall : std::false_type {};
template <class Result, class... Arguments>
struct NeutralCall<Result(Arguments...)>
    : std::bool_constant<(std::is_void_v<Result> || WordSized<Result>::value) && (WordSized<Arguments>::value && ...)> {};

}  // namespace wince

/// Declares an imported function and checks that its call is the same in both conventions.
#define TEMBREL_DECLARE_IMPORT(result, name, parameters) \
    extern "C" result name parameters;                    \
    static_assert(wince::NeutralCall<decltype(name)>::value, #name " must take and return 32-bit words only");
