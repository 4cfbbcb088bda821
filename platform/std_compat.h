// Three C++20 library facilities the core uses, under names of its own, so that
// it also builds with standard libraries that do not have them yet (the libc++
// of the WebAssembly toolchain). Where the library has the facility, it is used;
// elsewhere the compiler's built-ins of GCC and Clang give the same guarantees.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_atomic_ref)
#include <atomic>
#endif
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace vz::platform {

// A relaxed atomic store to, and load from, a plain object that another thread
// may access the same way at the same time: each access is whole, never torn,
// and orders nothing else. T is trivially copyable and lock-free at its size.
template <class T>
void RelaxedStore(T& field, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
#if defined(__cpp_lib_atomic_ref)
  std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
#else
  __atomic_store(&field, &value, __ATOMIC_RELAXED);
#endif
}

template <class T>
T RelaxedLoad(const T& field) {
  static_assert(std::is_trivially_copyable_v<T>);
#if defined(__cpp_lib_atomic_ref)
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
#else
  T value;
  __atomic_load(const_cast<T*>(&field), &value, __ATOMIC_RELAXED);
  return value;
#endif
}

// The object representation of `from` read as a To of the same size.
template <class To, class From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// An array of `count` elements left default-initialised (so not zeroed), for a
// buffer that is written before it is read.
template <class Array>
std::unique_ptr<Array> MakeUniqueForOverwrite(std::size_t count) {
  static_assert(std::is_unbounded_array_v<Array>);
#if defined(__cpp_lib_smart_ptr_for_overwrite)
  return std::make_unique_for_overwrite<Array>(count);
#else
  return std::unique_ptr<Array>(new std::remove_extent_t<Array>[count]);
#endif
}

} // namespace vz::platform
