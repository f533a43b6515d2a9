// Included before every file of the web build: what the C++20 library of
// Debian's emscripten (libc++ 13) lacks and the rewriters use.
#pragma once

#include <memory>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
// As the standard has it for arrays of unknown bound: default-initialized.
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t size) {
  return unique_ptr<T>(new remove_extent_t<T>[size]);
}
}  // namespace std
#endif
