// One cell, property value or line converted, and the words for its answer:
// shared by the rewriters and prevod's modes.
#pragma once

#include <string>
#include <string_view>

#include "batch/fast_path.h"
#include "batch/line_rewriter.h"
#include "renumbering/number_finder.h"
#include "renumbering/whole_number.h"

namespace batch {

// The fast path for "PREFIX LOCAL", the full reader for every other form.
// Whether the fast path's answer stands under the options: an ambiguous
// number is for the full reader where it is to be taken as old (the fast
// path never sees a number without its leading 0).
inline bool FastAnswerStands(const renumbering::WholeConversion& conversion,
                             const renumbering::ReadOptions& options) {
  return !(options.AmbiguousAsOld && conversion.Outcome == renumbering::Outcome::Ambiguous);
}

inline renumbering::WholeConversion ConvertValue(std::string_view text,
                                                 const renumbering::ReadOptions& options = {}) {
  renumbering::WholeConversion conversion;
  if (TryFastConversion(text, conversion) && FastAnswerStands(conversion, options)) {
    return conversion;
  }
  return renumbering::ConvertWholeNumber(text, options);
}

// Why a number did not convert: an unknown prefix, an ambiguous number, or
// why it is unreadable.
using renumbering::ReasonOf;

// Outcomes that are reported one by one and fail the run.
inline bool IsReported(renumbering::Outcome outcome) {
  return outcome == renumbering::Outcome::Unknown || outcome == renumbering::Outcome::Unreadable ||
         outcome == renumbering::Outcome::Ambiguous;
}

// The reason a number is reported with, empty where it is not: why it did
// not convert, or the warning of a converted number that is none of today's
// plan (which does not fail the run).
inline std::string_view ReportedReason(const renumbering::WholeConversion& conversion) {
  if (renumbering::NotValidToday(conversion)) return renumbering::kReasonNotValidToday;
  return IsReported(conversion.Outcome) ? ReasonOf(conversion.Outcome, conversion.Failure)
                                        : std::string_view{};
}

// The new number written as the format asks: E.164, or else in the form the
// writer chose (national, or international as "+421 37 6320001").
inline std::string_view FormatNumber(Format format, const renumbering::WholeConversion& conversion,
                                     renumbering::NumberText& buffer) {
  return format == Format::E164
             ? renumbering::FormatE164(conversion.NewNumber, buffer)
             : renumbering::FormatAsWritten(conversion.NewNumber, conversion.Form, buffer);
}

// Whether the number at begin follows "tel:" (any case): a URI of a number.
inline bool AfterTelScheme(std::string_view value, std::size_t begin) {
  if (begin < 4) return false;
  const std::string_view scheme = value.substr(begin - 4, 4);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(scheme[0]) == 't' && lower(scheme[1]) == 'e' && lower(scheme[2]) == 'l' &&
         scheme[3] == ':';
}

// How the numbers of a CSV cell or a TEL value are rewritten.
struct ValueOptions {
  batch::Format Format = batch::Format::National;  // National or E164
  renumbering::ReadOptions Read{};
  // Every number of the value is a cell phone's (a vCard TEL marked so):
  // mobile, never converted.
  bool Mobile = false;
};

// Rewrites every number inside value (renumbering::FindMode::Value) and
// keeps every byte around them: appends what the value becomes to out and
// returns whether it changed. A converted number is written as the format
// asks; with E164 the numbers already new and the mobile ones are too.
// count(found, text) is called for each number, text being its bytes; a value
// of nothing but blanks is one number whose Failure is Empty. A value that is
// one "PREFIX LOCAL", blanks around it aside, takes the fast path.
template <typename Count>
bool RewriteValueNumbers(std::string_view value, const ValueOptions& options, std::string& out,
                         Count&& count) {
  using renumbering::Outcome;
  bool changed = false;
  std::size_t copied = 0;
  const auto take = [&](renumbering::FoundNumber found) {
    renumbering::WholeConversion& conversion = found.Conversion;
    if (options.Mobile &&
        (conversion.Outcome == Outcome::Converted || conversion.Outcome == Outcome::Ambiguous)) {
      conversion.Outcome = Outcome::Mobile;
      conversion.NewNumber = conversion.OldNumber;
    }
    const std::string_view text = value.substr(found.Begin, found.End - found.Begin);
    count(found, text);
    const bool rewrite =
        conversion.Outcome == Outcome::Converted ||
        (options.Format == Format::E164 &&
         (conversion.Outcome == Outcome::AlreadyNew || conversion.Outcome == Outcome::Mobile));
    if (!rewrite) return;
    renumbering::NumberText buffer;
    std::string_view written = FormatNumber(options.Format, conversion, buffer);
    if (AfterTelScheme(value, found.Begin)) {
      // A URI stays a URI: no blank in it ("tel:+421376320001", "tel:037-6320001").
      if (options.Format == Format::E164 || conversion.Form != renumbering::WrittenForm::National) {
        written = renumbering::FormatE164(conversion.NewNumber, buffer);
      } else {
        written = renumbering::FormatNational(conversion.NewNumber, buffer);
        buffer[conversion.NewNumber.PrefixLength] = '-';
      }
    }
    if (written == text) return;
    out.append(value.substr(copied, found.Begin - copied));
    out.append(written);
    copied = found.End;
    changed = true;
  };
  const std::string_view core = renumbering::TrimBlanks(value);
  renumbering::FoundNumber fast;
  if (!core.empty() && TryFastConversion(core, fast.Conversion) &&
      FastAnswerStands(fast.Conversion, options.Read)) {
    fast.Begin = static_cast<std::size_t>(core.data() - value.data());
    fast.End = fast.Begin + core.size();
    take(fast);
  } else {
    renumbering::NumberFinder finder(value, renumbering::FindMode::Value, options.Read);
    renumbering::FoundNumber found;
    while (finder.Next(found)) take(found);
  }
  out.append(value.substr(copied));
  return changed;
}

}  // namespace batch
