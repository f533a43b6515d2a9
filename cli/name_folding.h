// The key CSV column names are compared by when none is the same as given:
// case folded and in Unicode's composed normalization (NFC), so that
// "TELEFÓN", "telefón" and a decomposed "Telefón" are one name.
#pragma once

#include <string>
#include <string_view>

namespace prevod {

// Text that is not UTF-8 is its own key.
std::string FoldName(std::string_view name);

}  // namespace prevod
