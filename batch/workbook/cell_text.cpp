/*
 * Reads the segments of a cell as one joined value, so that a number is found even where markup
 * cuts it, then works out whether the new text can be put back segment by segment. RewriteCellText
 * gives the answer and ApplyCellText carries it out on the cell's bytes. The answer's Texts run
 * parallel to the segments, so both calls need the same list, and ApplyCellText needs an answer
 * with Changed set.
 */
#include "batch/workbook/cell_text.h"

#include "batch/workbook/xml_stream.h"

namespace batch::workbook {

namespace {

// Whether RewriteValueNumbers writes this number anew.
bool Rewritten(const renumbering::WholeConversion& conversion,
               const renumbering::ValueOptions& options) {
  using renumbering::Outcome;
  // With E164 set, a number already new or a mobile one is written in another form too, so its
  // place among the segments matters as well.
  return conversion.Outcome == Outcome::Converted ||
         (options.E164 &&
          (conversion.Outcome == Outcome::AlreadyNew || conversion.Outcome == Outcome::Mobile));
}

}  // namespace

std::string JoinedText(const std::vector<CellSegment>& segments) {
  std::string value;
  for (const CellSegment& segment : segments) value += segment.Text;
  return value;
}

CellAnswer RewriteCellText(const std::vector<CellSegment>& segments,
                           const renumbering::ValueOptions& options) {
  using renumbering::RewriteValueNumbers;
  CellAnswer answer;
  const std::string value = JoinedText(segments);
  if (renumbering::TrimBlanks(value).empty()) {
    answer.Blank = true;
    return answer;
  }
  struct Span {
    std::size_t Begin, End;
    bool Rewritten;
  };
  std::vector<Span> spans;
  std::string whole;
  const bool changed = RewriteValueNumbers(
      value, options, whole, [&](const renumbering::FoundNumber& found, std::string_view text) {
        const renumbering::WholeConversion& conversion = found.Conversion;
        CellFinding finding;
        finding.Outcome = conversion.Outcome;
        finding.Reason = renumbering::ReportedReason(conversion);
        if (!finding.Reason.empty()) finding.Text = std::string(text);
        answer.Findings.push_back(std::move(finding));
        // Findings and spans grow together, so an index means the same number in both; the last
        // loop relies on it.
        spans.push_back({found.Begin, found.End, Rewritten(conversion, options)});
      });
  if (!changed) return answer;
  std::size_t editable = 0;
  for (const CellSegment& segment : segments) editable += segment.Editable ? 1 : 0;
  if (segments.size() == 1 && editable == 1) {
    answer.Changed = true;
    answer.Texts.push_back(std::move(whole));
    return answer;
  }
  // Each rewritten number must lie within one editable segment; the
  // segments rewritten one by one must then make the value rewritten whole.
  bool split = false;
  std::vector<std::size_t> starts;
  std::size_t at = 0;
  for (const CellSegment& segment : segments) {
    starts.push_back(at);
    at += segment.Text.size();
  }
  for (const Span& span : spans) {
    if (!span.Rewritten) continue;
    bool inside = false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      // With segments "ab12" and "34" the starts are 0 and 4: a number at [2, 6) fits neither [0,
      // 4) nor [4, 6), so it is split.
      const std::size_t begin = starts[i], end = begin + segments[i].Text.size();
      if (segments[i].Editable && span.Begin >= begin && span.End <= end) inside = true;
    }
    split = split || !inside;
  }
  if (!split) {
    std::string joined;
    for (const CellSegment& segment : segments) {
      std::string text;
      if (segment.Editable) {
        // A segment read alone lacks its neighbours and may be read differently, hence the
        // comparison with whole below.
        RewriteValueNumbers(segment.Text, options, text,
                            [](const renumbering::FoundNumber&, std::string_view) {});
      } else {
        text = segment.Text;
      }
      joined += text;
      answer.Texts.push_back(std::move(text));
    }
    if (joined == whole) {
      answer.Changed = true;
      return answer;
    }
    answer.Texts.clear();
  }
  // The whole cell stays as it is, so each number due to be rewritten is reported, even one that
  // lay within a single segment.
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (!spans[i].Rewritten) continue;
    CellFinding& finding = answer.Findings[i];
    finding.Outcome = renumbering::Outcome::Unreadable;
    finding.Reason = kSplitAcrossRuns;
    finding.Text = value.substr(spans[i].Begin, spans[i].End - spans[i].Begin);
  }
  return answer;
}

std::string ApplyCellText(std::string_view cell, const std::vector<CellSegment>& segments,
                          const CellAnswer& answer) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const CellSegment& segment = segments[i];
    // Skipped segments keep their original bytes, entities included.
    if (!segment.Editable || answer.Texts[i] == segment.Text) continue;
    out.append(cell.substr(copied, segment.Begin - copied));
    AppendEscaped(answer.Texts[i], out);
    copied = segment.End;
  }
  out.append(cell.substr(copied));
  return out;
}

}  // namespace batch::workbook
