/*
 * Copies the next bytes of a view in memory into the caller's buffer, returning 0 once none are
 * left.
 */
#include "batch/stream.h"

#include <algorithm>

namespace batch {

std::size_t StringSource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min({size, pieceSize_, bytes_.size()});
  std::copy_n(bytes_.data(), count, buffer);
  bytes_.remove_prefix(count);
  return count;
}

std::size_t InPlaceSource::Read(char* buffer, std::size_t size) {
  // bytes_ stays whole for InPlace(), so read_ alone marks the place.
  const std::size_t count = std::min(size, bytes_.size() - read_);
  std::copy_n(bytes_.data() + read_, count, buffer);
  read_ += count;
  return count;
}

}  // namespace batch
