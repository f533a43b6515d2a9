// Running text that is an e-mail: where its body parts are quoted-printable,
// a line that a conversion made longer than the mail standard's 76
// characters is broken again with soft line breaks ("=" at a line's end).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// The longest line of a quoted-printable body, its ending aside.
inline constexpr std::size_t kMaxQuotedPrintableLine = 76;

// Whether text begins with the headers of a mail: a block of header fields
// ("Name: value", continued on lines that begin with a blank) up to an empty
// line, among them one that only mail has (From, Date, Message-ID,
// MIME-Version, Received, Return-Path).
bool BeginsWithMailHeaders(std::string_view text);

// Follows a mail line by line, its headers, the parts of a multipart body
// and their boundaries, and tells which lines are of a quoted-printable body.
class MailReader {
 public:
  // line: without its ending. Whether it is a line of a body part declared
  // Content-Transfer-Encoding: quoted-printable.
  bool InQuotedPrintable(std::string_view line);

 private:
  void EndHeaders();

  enum class Where { Headers, Body };
  Where where_ = Where::Headers;
  std::string field_;             // the header field being read, unfolded
  std::string type_;              // of the entity whose headers are read: its Content-Type
  bool quotedPrintable_ = false;  // of the entity whose headers are read
  bool bodyQuotedPrintable_ = false;
  std::vector<std::string> boundaries_;  // of the multiparts open, innermost last
};

// A line of a quoted-printable body (ending aside) broken into lines of at
// most kMaxQuotedPrintableLine, each but the last ending in "=" and ending:
// appended to out. Breaks after a blank where one is near, never inside an
// "=XX" escape or a UTF-8 sequence.
void BreakQuotedPrintable(std::string_view line, std::string_view ending, std::string& out);

}  // namespace batch
