// Texts of prevod for people: usage, help and the words of its messages.
#pragma once

#include <string_view>

#include "cli/translation.h"

namespace prevod::messages {

// The synopsis opens both the help and the answer to a usage error.
inline constexpr Message kSynopsis =
    N_("Usage: prevod [--e164 | --json] [--input FILE]... [-]\n"
       "       prevod [--e164 | --json] [--] NUMBER\n"
       "       prevod [--json] [--] PREFIX LOCAL\n"
       "       prevod --table [--json]\n"
       "       prevod --text [--e164] [FILE]... [-]\n"
       "       prevod (--csv FILE)... [--column NAME|NUMBER]... [OPTION]... [-o OUT | --in-place]\n"
       "       prevod (--vcard FILE)... [OPTION]... [-o OUT | --in-place]\n"
       "       prevod (--xlsx | --ods FILE)... (--column NAME|NUMBER|LETTER)... [OPTION]...\n"
       "              (-o OUT | --in-place)\n");
// Carries its own newline, unlike the short reasons further down, which are set into a longer
// message.
inline constexpr Message kSeeHelp = N_("Run 'prevod --help' for more information.\n");

// No newline at the end, unlike the synopsis; whoever prints it has to supply one.
inline constexpr Message kDescription =
    N_("Converts Slovak fixed-line numbers from the numbering in force until 1 July 2001\n"
       "to the numbering in force from that day.");

// The help is the synopsis and the options; the manual holds the rest.
inline constexpr Message kFooter =
    N_(R"(Numbers as people write them: 0814 20001, 0814/20001, (0814) 20001, 081420001,
+421 814 20001, 00421 814 20001, +421 (0) 814 20001; with no separation the
longest prefix is taken (070912345 is 0709 12345).

Exit status: 0 when every number converted or was already new, mobile or
foreign; 1 when some was unknown, unreadable or ambiguous (PREFIX LOCAL: an
unknown prefix): the output, or the file of -o or --in-place, is written all
the same, those numbers left as they were; 2 for a usage error, or a file that
cannot be read or written or is no text.

Every mode, notation, outcome and option in full, with examples: man prevod)");

inline constexpr Message kJsonHelp =
    N_("One JSON object a line; with PREFIX LOCAL the five texts, with --table the table");
// The example is the country code 421 and then the national number without its leading 0: 037
// 6320001 becomes +421376320001.
inline constexpr Message kE164Help = N_("Write new numbers as +421376320001");
inline constexpr Message kTableHelp = N_("Print the renumbering table as CSV (--json: JSON)");
inline constexpr Message kTextHelp =
    N_("Replace the old numbers found in running text (operands: FILE... or -)");
// The flag travels through Options::Read to the number reader, so it changes how a number is read
// and not how it is written.
inline constexpr Message kAmbiguousAsOldHelp =
    N_("Convert numbers that read both as old and as today's (0944 123456, 0964 250075) as old");
inline constexpr Message kAmbiguousAsMobileHelp =
    N_("Take those numbers as today's: left as written, counted as mobile (already-new where "
       "today's plan has them as another kind)");
// A usage error and not a help text, although it stands among them: the two flags ask for opposite
// readings of the same number.
inline constexpr Message kAmbiguousBothWays =
    N_("--ambiguous-as-old and --ambiguous-as-mobile go one at a time");
// With the 0 put back, 81420001 is 081420001, which reads as 0814 20001.
inline constexpr Message kRestoreZeroHelp =
    N_("Put back the leading 0 of a number that reads as an old one with it (81420001)");
inline constexpr Message kInputHelp =
    N_("Read numbers from FILE (- is standard input); once for each file");
inline constexpr Message kOperandHelp =
    N_("NUMBER, or PREFIX LOCAL (e.g. 0814 20001), or - for standard input");

// Labels of the text layout of PREFIX LOCAL; the other three lines carry
// their own.
inline constexpr std::string_view kNewPrefixLabel = "Nová predvoľba: ";
// This label and the one above are plain string_views and not Messages, so they stay Slovak in
// every language. The space at the end parts the label from its value.
inline constexpr std::string_view kNewLocalNumberLabel = "Nové číslo: ";

// Also stands in for the file name when the path is "-", so it must read well before a colon in a
// diagnostic.
inline constexpr Message kStandardInput = N_("(standard input)");
inline constexpr Message kStandardOutput = N_("standard output");
inline constexpr Message kFileShrank = N_("the file was cut shorter while it was read");
inline constexpr Message kTooManyOperands = N_("too many operands");
// Options::Format tests Json first, so without this refusal --e164 would be dropped silently when
// both are given.
inline constexpr Message kE164AndJson = N_("--e164 and --json exclude each other");
// The answer of NumberUsageError when --input comes with one operand.
inline constexpr Message kInputWithOperand = N_("--input takes no operand besides it");
// --json is left out of the list on purpose of use: the table can be printed as JSON.
inline constexpr Message kTableAlone = N_("--table takes no operand, --input or --e164");
inline constexpr Message kPrefixLocalOptions = N_("PREFIX LOCAL takes no --input or --e164");
inline constexpr Message kTextAndJson = N_("--text and --json exclude each other");
inline constexpr Message kTextAlone =
    N_("--text takes files as operands, no --input, --table, --csv or --vcard");
inline constexpr Message kTextEncoding = N_("--encoding with --text: utf-8 or windows-1250");
// Singular and plural are separate forms because a translation may need more than two; Slovak has
// different words for 1, for 2 to 4 and for 5 and up.
inline constexpr CountMessage kNumbers{NP_("{} number", "{} numbers")};
inline constexpr CountMessage kLines{NP_("{} line", "{} lines")};
// One form serves every count here, so a translation has to fit 1 as well as 5.
inline constexpr Message kBlank = N_("{} blank");
// Written as its three UTF-8 bytes, so it takes 3 bytes of a length counted in bytes but shows as
// one character.
inline constexpr std::string_view kTruncated = "\xE2\x80\xA6";  // …

}  // namespace prevod::messages
