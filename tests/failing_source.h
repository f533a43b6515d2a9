// A source that gives its bytes, in pieces of at most pieceSize, and then
// fails as a disk does (EIO) instead of ending.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <system_error>

#include "batch/stream.h"

namespace batch::testing_support {

class FailingSource : public Source {
 public:
  explicit FailingSource(std::string_view bytes, std::size_t pieceSize = std::string_view::npos)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (bytes_.empty()) throw std::system_error(EIO, std::generic_category());
    const std::size_t count = std::min({size, pieceSize_, bytes_.size()});
    bytes_.copy(buffer, count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
  std::size_t pieceSize_;
};

}  // namespace batch::testing_support
