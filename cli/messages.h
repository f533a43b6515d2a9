// Texts of prevod for people: usage, help and the words of its messages.
#pragma once

#include <string_view>

namespace prevod::messages {

// The synopsis opens both the help and the answer to a usage error.
inline constexpr std::string_view kSynopsis =
    "Usage: prevod [--e164 | --json] [--input FILE]... [-]\n"
    "       prevod [--e164 | --json] [--] NUMBER\n"
    "       prevod [--json] [--] PREFIX LOCAL\n"
    "       prevod --table [--json]\n"
    "       prevod --text [--e164] [FILE]... [-]\n"
    "       prevod (--csv FILE)... (--column NAME|NUMBER)... [OPTION]... [-o OUT | --in-place]\n"
    "       prevod (--vcard FILE)... [OPTION]... [-o OUT | --in-place]\n"
    "       prevod (--xlsx | --ods FILE)... (--column NAME|NUMBER|LETTER)... [OPTION]...\n"
    "              (-o OUT | --in-place)\n";
inline constexpr std::string_view kSeeHelp = "Run 'prevod --help' for more information.\n";

inline constexpr std::string_view kDescription =
    "Converts Slovak fixed-line numbers from the numbering in force until 1 July 2001\n"
    "to the numbering in force from that day.";

// The help is the synopsis and the options; the manual holds the rest.
inline constexpr std::string_view kFooter =
    R"(Numbers as people write them: 0814 20001, 0814/20001, (0814) 20001, 081420001,
+421 814 20001, 00421 814 20001, +421 (0) 814 20001; with no separation the
longest prefix is taken (070912345 is 0709 12345).

Exit status: 0 when every number converted or was already new, mobile or
foreign; 1 when some was unknown, unreadable or ambiguous (PREFIX LOCAL: an
unknown prefix); 2 for a usage error or a file that cannot be read or written.

Every mode, notation, outcome and option in full, with examples: man prevod)";

inline constexpr std::string_view kJsonHelp =
    "One JSON object a line; with PREFIX LOCAL the five texts, with --table the table";
inline constexpr std::string_view kE164Help = "Write new numbers as +421376320001";
inline constexpr std::string_view kTableHelp = "Print the renumbering table as CSV (--json: JSON)";
inline constexpr std::string_view kTextHelp =
    "Replace the old numbers found in running text (operands: FILE... or -)";
inline constexpr std::string_view kAmbiguousAsOldHelp =
    "Convert numbers that read both as old and as today's (0944 123456, 0964 250075, 0872913430) "
    "as old";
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
