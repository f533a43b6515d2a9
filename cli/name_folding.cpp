/*
 * Builds a comparison key with utf8proc, or returns the name unchanged when the mapping fails.
 */
#include "cli/name_folding.h"

#include <utf8proc.h>

#include <cstdlib>

namespace prevod {

std::string FoldName(std::string_view name) {
  utf8proc_uint8_t* folded = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
      static_cast<utf8proc_ssize_t>(name.size()), &folded,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
  if (length < 0) return std::string(name);
  std::string key(reinterpret_cast<const char*>(folded), static_cast<std::size_t>(length));
  // utf8proc_map allocates its result with malloc, so it is freed after the copy.
  std::free(folded);
  return key;
}

}  // namespace prevod
