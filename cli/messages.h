// Texts of prevod for people: usage, help and the words of its messages.
#pragma once

#include <string_view>

namespace prevod::messages {

inline constexpr std::string_view kUsage =
    "Usage: prevod [--e164 | --json] [--input FILE]... [-]\n"
    "       prevod [--e164 | --json] [--] NUMBER\n"
    "       prevod [--json] [--] PREFIX LOCAL\n"
    "       prevod --table [--json]\n"
    "       prevod --text [--e164] [FILE]... [-]\n"
    "       prevod (--csv FILE)... (--column NAME|NUMBER)... [OPTION]... [-o OUT | --in-place]\n"
    "       prevod (--vcard FILE)... [OPTION]... [-o OUT | --in-place]\n"
    "Run 'prevod --help' for more information.\n";

inline constexpr std::string_view kDescription =
    "Converts Slovak fixed-line numbers from the numbering in force until 1 July 2001 "
    "to the numbering in force from that day.";

inline constexpr std::string_view kFooter = R"(Modes:
  prevod [--e164 | --json] [--input FILE]... [-]
      A stream of numbers, one a line, from standard input (no operand, or -) or
      from the files named with --input, in order. Exactly one line comes out for
      each line in: converted, or unchanged when it cannot be (unknown prefix,
      unreadable), with its line number and reason on standard error. Line
      endings (LF, CRLF, none on a last line) stay as found; blank lines pass
      through and count as blank. A line longer than 64 KiB passes through
      unchanged and is reported unreadable. A summary of counts by outcome goes
      to standard error at the end; on a terminal, a long run shows its
      progress there.
  prevod [--e164 | --json] [--] NUMBER
      One whole number, printed as a line of a stream comes out.
  prevod [--json] [--] PREFIX LOCAL
      The five texts of the window for an old prefix and a local number, one a
      line, or with --json as one JSON object.
  prevod --table [--json]
      The renumbering table (old prefix, old district, new prefix, new district,
      local calls) as CSV, or with --json as JSON.
  prevod --text [--e164] [FILE]... [-]
      Running text (notes, documents, SQL dumps) from the files named, in
      order, or from standard input: every old number found in it is replaced
      by the new one and nothing else changes. The reading is strict, so that
      an ID, an amount, a date, an IBAN, a postcode, a time or a version is
      never taken for a number: a number begins with 0 or +, stands apart
      from the letters, digits and marks around it, has its prefix separated
      (0814 20001, 0814/20001, (0814) 20001) unless written with +, and is no
      decimal (087 400,50). Ambiguous numbers are left and reported. The
      summary counts numbers; a line longer than 1 MiB passes unchanged.

Numbers as people write them:
  0814 20001   0814/20001   0814-20001   (0814) 20001   0814 20 001   081420001
  +421 814 20001   00421 814 20001   +421 (0) 814 20001   (+421) 814 20001
  00 421 814 20001   0814.20001   0814 – 20001   and U+00A0 for a blank
A blank, "/", "-", ".", a dash or brackets after the area prefix separate it.
With no separation the longest prefix of the plan (old, new or mobile) at the
start of the digits is taken: local numbers never begin with 0, so 0709... is
prefix 0709, never 07. Refused, with the reason: letters or other characters,
two plus signs, a prefix with no local number, more than 10 digits, a local
number that begins with 0, separators or brackets where no notation puts them,
a last group of one digit (0814 20001-3: a range or an extension), a local
number shorter than five digits (0814 1), a prefix of today's plan with a
local number of another length (0917 12345).

Numbers of today's plan (02 and eight digits, the other area prefixes and
seven; mobile 0901-0909, 091x, 094x, 095x and six; 0800, 0850, 0900 and six)
are already new or mobile. A number that reads both as an old one and as one
of today (091 or 095 and seven digits, 0941-0944 and six, unless a separated
prefix decides: 0917 123 456 is mobile) is ambiguous: left as written and
reported; --ambiguous-as-old converts it as old. A number of another country
(+420 ...) is foreign: left as written and counted. Digits that read as an old
number with a 0 in front (81420001) are reported so; --restore-zero puts the 0
back and converts. A number written with +421 or 00421 comes out so
(+421 37 6320001, 00421 37 6320001).

Output: "037 6320001" (prefix and local number), with --e164 "+421376320001",
with --json one JSON object a line: input, outcome (converted, already-new,
mobile, unknown, unreadable, ambiguous, foreign), reason, the new number
national and e164, and the five texts of the window.

Exit status: 0 when every number converted or was already new, mobile or
foreign (for PREFIX LOCAL: an old, new or mobile prefix); 1 when some number
was unknown, unreadable or ambiguous (PREFIX LOCAL: an unknown prefix, the
texts are printed all the same); 2 for a usage error or a file that cannot be
read or written.

Put -- before an operand that starts with '-' (a negative number needs none).)";

inline constexpr std::string_view kJsonHelp =
    "One JSON object a line; with PREFIX LOCAL the five texts, with --table the table";
inline constexpr std::string_view kE164Help = "Write new numbers as +421376320001";
inline constexpr std::string_view kTableHelp = "Print the renumbering table as CSV (--json: JSON)";
inline constexpr std::string_view kTextHelp =
    "Replace the old numbers found in running text (operands: FILE... or -)";
inline constexpr std::string_view kAmbiguousAsOldHelp =
    "Convert numbers that read both as old and as today's (091..., 095..., 0941-0944) as old";
inline constexpr std::string_view kRestoreZeroHelp =
    "Put back the leading 0 of a number that reads as an old one with it (81420001)";
inline constexpr std::string_view kInputHelp =
    "Read numbers from FILE (repeatable; - is standard input)";
inline constexpr std::string_view kOperandHelp =
    "NUMBER, or PREFIX LOCAL (e.g. 0814 20001), or - for standard input";

// Labels of the text layout of PREFIX LOCAL; the other three lines carry
// their own.
inline constexpr std::string_view kNewPrefixLabel = "Nová predvoľba: ";
inline constexpr std::string_view kNewLocalNumberLabel = "Nové číslo: ";

inline constexpr std::string_view kStandardInput = "(standard input)";
inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kFileShrank = "the file was cut shorter while it was read";
inline constexpr std::string_view kTooManyOperands = "too many operands";
inline constexpr std::string_view kE164AndJson = "--e164 and --json exclude each other";
inline constexpr std::string_view kInputWithOperand = "--input takes no operand besides it";
inline constexpr std::string_view kTableAlone = "--table takes no operand, --input or --e164";
inline constexpr std::string_view kPrefixLocalOptions = "PREFIX LOCAL takes no --input or --e164";
inline constexpr std::string_view kTextAndJson = "--text and --json exclude each other";
inline constexpr std::string_view kTextAlone =
    "--text takes files as operands, no --input, --table, --csv or --vcard";
inline constexpr std::string_view kNumber = "number";
inline constexpr std::string_view kNumbers = "numbers";
inline constexpr std::string_view kLine = "line";
inline constexpr std::string_view kLines = "lines";
inline constexpr std::string_view kBlank = "blank";
inline constexpr std::string_view kTruncated = "\xE2\x80\xA6";  // …

}  // namespace prevod::messages
