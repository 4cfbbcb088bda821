// A fixed-size table of plain values that starts out all zero and whose memory
// the system hands out only page by page, when a page is first touched. The large
// look-up tables of the interpreter (indexed by program offset or line number)
// use it, so that a session that never needs most of a table pays neither the
// start-up time of clearing it nor resident memory for it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

namespace vz {

template <typename T, std::size_t N>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the table holds plain values whose all-zero bytes are a valid value");

public:
  // calloc gives fresh pages from the system, already zero, for a table this large.
  ZeroedTable() : data_(static_cast<T*>(std::calloc(N, sizeof(T)))) {
    if (data_ == nullptr) throw std::bad_alloc();
  }

  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }
  std::span<T, N> All() { return std::span<T, N>(data_.get(), N); }
  // Sets the first `count` values back to zero.
  void ClearFirst(std::size_t count) { std::memset(static_cast<void*>(data_.get()), 0, count * sizeof(T)); }

private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> data_;
};

} // namespace vz
