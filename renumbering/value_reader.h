// One value read: a CSV cell, a vCard TEL value, an SQL value, a line. Its
// numbers found, converted and written back with every other byte kept;
// the words for its answer. Shared by every door; no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "renumbering/fast_number.h"
#include "renumbering/number_finder.h"
#include "renumbering/whole_number.h"

namespace renumbering {

// Whether the fast path's answer stands under the options: an ambiguous
// number is for the full reader where it is to be taken as old or as
// today's (the fast path never sees a number without its leading 0).
inline bool FastAnswerStands(const WholeConversion& conversion, const ReadOptions& options) {
  return !(options.DecidesAmbiguous() && conversion.Outcome == Outcome::Ambiguous);
}

// One whole number: the fast path for "PREFIX LOCAL", the full reader for
// every other form.
inline WholeConversion ConvertValue(std::string_view text, const ReadOptions& options = {}) {
  WholeConversion conversion;
  if (TryFastConversion(text, conversion) && FastAnswerStands(conversion, options)) {
    return conversion;
  }
  return ConvertWholeNumber(text, options);
}

// How a number marked a cell phone's (a vCard TEL of TYPE=CELL, a CSV
// column or label for mobiles) is read: where it is ambiguous, as today's
// mobile; a number that can only be old still converts.
inline ReadOptions MarkedMobile(ReadOptions options) {
  if (!options.AmbiguousAsOld) options.AmbiguousAsMobile = true;
  return options;
}

// The new number written: E.164, or else in the form the writer chose
// (national, or international as "+421 37 6320001").
inline std::string_view FormatNumber(const WholeConversion& conversion, bool e164,
                                     NumberText& buffer) {
  return e164 ? FormatE164(conversion.NewNumber, buffer)
              : FormatAsWritten(conversion.NewNumber, conversion.Form, buffer);
}

// A tel: URI (RFC 3966): "tel:" in any case, its number, and what follows it
// (";ext=25", ";phone-context=...").
struct TelUri {
  std::string_view Scheme, Number, Rest;
};
inline constexpr std::string_view kTelScheme = "tel:";

// Whether text begins with "tel:" (any case).
bool StartsWithTelScheme(std::string_view text);
// Whether the number at begin of text follows "tel:": a URI of a number.
inline bool AfterTelScheme(std::string_view text, std::size_t begin) {
  return begin >= kTelScheme.size() && StartsWithTelScheme(text.substr(begin - kTelScheme.size()));
}
// A value that StartsWithTelScheme split.
TelUri SplitTelUri(std::string_view value);
// The URI's number read whole, its visual separators ("-", ".") as blanks;
// nothing where the number is blank.
std::optional<WholeConversion> ConvertTelUri(const TelUri& uri, const ReadOptions& options = {});
// A new number as a URI writes it, with no blank: E.164 where international,
// else national with "-" after the prefix ("037-6320001").
std::string_view FormatInUri(const NationalNumber& number, bool international, NumberText& buffer);
// The URI with its number replaced by conversion's new one, international
// where the URI's was.
std::string RewrittenTelUri(const TelUri& uri, const WholeConversion& conversion);

// How the numbers of a value are rewritten.
struct ValueOptions {
  bool E164 = false;  // converted numbers, and with them new and mobile ones, in E.164
  ReadOptions Read{};
  // Every number of the value is a cell phone's (a vCard TEL marked so):
  // read as MarkedMobile.
  bool Mobile = false;
};

// Rewrites every number inside value (FindMode::Value) and keeps every byte
// around them: appends what the value becomes to out and returns whether it
// changed. A converted number is written as the options ask; with E164 the
// numbers already new and the mobile ones are too; after "tel:" in URI form.
// count(found, text) is called for each number, text being its bytes; a
// value of nothing but blanks is one number whose Failure is Empty. A value
// that is one "PREFIX LOCAL", blanks around it aside, takes the fast path.
// out is a std::string or any type with append(std::string_view): the bytes
// kept reach it as views into value, the numbers written as views of their
// own.
template <typename Out, typename Count>
bool RewriteValueNumbers(std::string_view value, const ValueOptions& options, Out& out,
                         Count&& count) {
  bool changed = false;
  std::size_t copied = 0;
  const ReadOptions read = options.Mobile ? MarkedMobile(options.Read) : options.Read;
  const auto take = [&](FoundNumber found) {
    const WholeConversion& conversion = found.Conversion;
    const std::string_view text = value.substr(found.Begin, found.End - found.Begin);
    count(found, text);
    const bool rewrite = conversion.Outcome == Outcome::Converted ||
                         (options.E164 && (conversion.Outcome == Outcome::AlreadyNew ||
                                           conversion.Outcome == Outcome::Mobile));
    if (!rewrite) return;
    NumberText buffer;
    const std::string_view written =
        AfterTelScheme(value, found.Begin)
            ? FormatInUri(conversion.NewNumber,
                          options.E164 || conversion.Form != WrittenForm::National, buffer)
            : FormatNumber(conversion, options.E164, buffer);
    if (written == text) return;
    out.append(value.substr(copied, found.Begin - copied));
    out.append(written);
    copied = found.End;
    changed = true;
  };
  const std::string_view core = TrimBlanks(value);
  FoundNumber fast;
  if (!core.empty() && TryFastConversion(core, fast.Conversion) &&
      FastAnswerStands(fast.Conversion, read)) {
    fast.Begin = static_cast<std::size_t>(core.data() - value.data());
    fast.End = fast.Begin + core.size();
    take(fast);
  } else {
    NumberFinder finder(value, FindMode::Value, read);
    FoundNumber found;
    while (finder.Next(found)) take(found);
  }
  out.append(value.substr(copied));
  return changed;
}

}  // namespace renumbering
