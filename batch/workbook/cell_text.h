// The text of one cell as a workbook holds it: runs of character data
// (the parts that may be edited) between markup, with the texts markup
// stands for (a run of blanks, a line break), read as one value exactly as
// a CSV cell is. Shared by the .xlsx and the .ods rewriters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "renumbering/message_mark.h"
#include "renumbering/value_reader.h"

namespace batch::workbook {

struct CellSegment {
  // Character data at [Begin, End) of the cell's bytes, which an edit
  // replaces; or text that markup stands for, which stays.
  bool Editable = false;
  std::size_t Begin = 0, End = 0;
  std::string Text;  // decoded
};

// One number of a cell: its outcome, and for one that is reported (a failure,
// or a converted number that is none of today's plan) its reason and text.
struct CellFinding {
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  std::string_view Reason;
  std::string Text;
};

struct CellAnswer {
  bool Blank = false;    // nothing but blanks
  bool Changed = false;  // Texts hold the new text of each segment
  std::vector<std::string> Texts;
  std::vector<CellFinding> Findings;
};

inline constexpr std::string_view kSplitAcrossRuns =
    N_("a number split across runs of formatting: left as it is");
inline constexpr std::string_view kFormulaReason =
    N_("a formula's result holds an old number: the formula is left as it is");
inline constexpr std::string_view kRepeatedReason =
    N_("one cell repeated over other columns too: left as it is");
inline constexpr std::string_view kMissingString = N_("no such shared string");

// The numbers of the value the segments make, rewritten where each lies
// within one editable segment; one that does not is reported, not guessed.
CellAnswer RewriteCellText(const std::vector<CellSegment>& segments,
                           const renumbering::ValueOptions& options);

// The cell's bytes with each changed editable segment replaced by its new
// text, escaped as XML needs.
std::string ApplyCellText(std::string_view cell, const std::vector<CellSegment>& segments,
                          const CellAnswer& answer);

// The value of the segments.
std::string JoinedText(const std::vector<CellSegment>& segments);

}  // namespace batch::workbook
