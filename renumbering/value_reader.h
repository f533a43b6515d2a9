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
// column or label for mobiles) is read: where it is ambiguous and today's
// plan has it as a mobile, as today's mobile; a number that can only be old
// still converts, and one that would be today's number of another kind stays
// ambiguous.
inline ReadOptions MarkedMobile(ReadOptions options) {
  options.MarkedMobile = true;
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
// else national with the separator the old number had after its first
// digits, "-" or "." ("-" where it had neither): "037-6320001".
std::string_view FormatInUri(const NationalNumber& number, bool international, std::string_view old,
                             NumberText& buffer);
// The URI with its number replaced by conversion's new one, international
// where the URI's was.
std::string RewrittenTelUri(const TelUri& uri, const WholeConversion& conversion);

// A number found at begin of text, its bytes old, written anew: in URI form
// after "tel:", else as FormatNumber writes it.
inline std::string_view FormatFound(const WholeConversion& conversion, bool e164,
                                    std::string_view text, std::size_t begin, std::string_view old,
                                    NumberText& buffer) {
  if (!AfterTelScheme(text, begin)) return FormatNumber(conversion, e164, buffer);
  return FormatInUri(conversion.NewNumber, e164 || conversion.Form != WrittenForm::National, old,
                     buffer);
}

// How the numbers of a value are rewritten.
struct ValueOptions {
  bool E164 = false;  // converted numbers, and with them new and mobile ones, in E.164
  ReadOptions Read{};
  // Every number of the value is a cell phone's (a vCard TEL marked so):
  // read as MarkedMobile.
  bool Mobile = false;
  TextEncoding Encoding = TextEncoding::Utf8;  // of the value's bytes
  // Asked every kStopPollBytes of a long value whether to stop: a value
  // stopped is read no further, and its answer is for the caller to drop.
  StopPoll Stop{};
};

// The single-value fast path is for a value the size of a number with blanks
// around it; a longer one is read by the finder, which asks Stop.
inline constexpr std::size_t kFastValueBytes = 4096;

// Rewrites every number inside value (FindMode::Value) and keeps every byte
// around them: appends what the value becomes to out and returns whether it
// changed. A converted number is written as the options ask; with E164 the
// numbers already new and the mobile ones are too; after "tel:" in URI form.
// count(found, text) is called for each number, text being its bytes; a
// value of nothing but blanks is one number whose Failure is Empty. A value
// that is one number in a notation of TryFastValueConversion ("PREFIX LOCAL",
// "PREFIX/LOCAL", ...), blanks around it aside, takes the fast path.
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
        FormatFound(conversion, options.E164, value, found.Begin, text, buffer);
    if (written == text) return;
    out.append(value.substr(copied, found.Begin - copied));
    out.append(written);
    copied = found.End;
    changed = true;
  };
  const std::string_view core = value.size() <= kFastValueBytes ? TrimBlanks(value) : "";
  FoundNumber fast;
  if (!core.empty() && TryFastValueConversion(core, fast.Conversion) &&
      FastAnswerStands(fast.Conversion, read)) {
    fast.Begin = static_cast<std::size_t>(core.data() - value.data());
    fast.End = fast.Begin + core.size();
    take(fast);
  } else {
    NumberFinder finder(value, FindMode::Value, read, options.Encoding, options.Stop);
    FoundNumber found;
    while (finder.Next(found)) take(found);
  }
  out.append(value.substr(copied));
  return changed;
}

// The answer for a whole value from the numbers found in it, in order: the
// SQL functions' and the Python package's.
class ValueVerdict {
 public:
  void Add(const WholeConversion& conversion) {
    if (++numbers_ == 1) first_ = conversion;
    if (failed_) return;
    if (IsReported(conversion.Outcome)) {
      failed_ = true;
      failure_ = conversion;
    } else if (conversion.Outcome == Outcome::Converted) {
      converted_ = true;
      warned_ = warned_ || NotValidToday(conversion);
    }
  }
  // The first number that did not convert (unknown, unreadable, ambiguous),
  // else converted where one did, else the first number's outcome
  // (already-new, mobile, foreign); a value with no number is unreadable.
  Outcome ValueOutcome() const {
    if (failed_) return failure_.Outcome;
    if (numbers_ == 0) return Outcome::Unreadable;
    return converted_ ? Outcome::Converted : first_.Outcome;
  }
  // Why the value did not convert, or the warning of a number converted to
  // one that is none of today's plan; empty for the others.
  std::string_view Reason() const {
    if (failed_) return ReasonOf(failure_);
    if (numbers_ == 0) return FailureReason(ReadFailure::Empty);
    return warned_ ? kReasonNotValidToday : std::string_view{};
  }
  // The number in the new plan where the value is one number of the plan
  // (old, new or mobile), else nullptr.
  const NationalNumber* SingleNumber() const {
    return numbers_ == 1 && HasNewNumber(first_.Outcome) ? &first_.NewNumber : nullptr;
  }

 private:
  std::size_t numbers_ = 0;
  WholeConversion first_;
  WholeConversion failure_;
  bool failed_ = false;
  bool converted_ = false;
  bool warned_ = false;
};

}  // namespace renumbering
