// The key a column name is compared by where no name is the same as given:
// case folded and accents dropped, so that "TELEFÓN", "telefon" and a
// decomposed "Telefón" are one name. Header names need no more than Latin-1
// and Latin Extended-A (the letters of Slovak, Czech and their neighbours);
// a small table of them serves every door, the page's WebAssembly included,
// where no Unicode library is built.
#pragma once

#include <string>
#include <string_view>

namespace batch {

// Letters of U+0000..U+017F to their lower-case base letters, combining
// marks (U+0300..U+036F) dropped, every other character kept. Text that is
// not UTF-8 is its own key.
std::string FoldName(std::string_view name);

}  // namespace batch
