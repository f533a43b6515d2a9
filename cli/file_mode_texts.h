// Texts of prevod's file modes that people read: option help and messages.
#pragma once

#include <string_view>

namespace prevod::file_texts {

inline constexpr std::string_view kCsvHelp =
    "Convert the number columns (--column, or found) of a CSV file; once for each file";
inline constexpr std::string_view kVcardHelp =
    "Convert the TEL numbers of a vCard file (2.1, 3.0, 4.0); once for each file";
inline constexpr std::string_view kColumnHelp =
    "CSV: a number column by its header name or number from 1, once for each; none: found";
inline constexpr std::string_view kDelimiterHelp =
    "CSV: ',', ';' or tab ('\\t' or 'tab'); judged from the header line when not given";
inline constexpr std::string_view kNoHeaderHelp = "CSV: the first line is a record like the others";
inline constexpr std::string_view kKeepOriginalHelp =
    "CSV: add a column NAME after the number column, each cell as it was; once for each";
inline constexpr std::string_view kEncodingHelp =
    "The files' encoding: utf-8, windows-1250 or utf-16 (judged from the file when not given)";
inline constexpr std::string_view kOutputHelp =
    "Write the result to a new file OUT (one input file; - or no -o: standard output)";
inline constexpr std::string_view kForceHelp =
    "Replace OUT if it exists; with --in-place, replace an existing FILE.orig";
inline constexpr std::string_view kInPlaceHelp =
    "Rewrite each FILE safely, keeping the original as FILE.orig (an unchanged file is left "
    "alone)";
inline constexpr std::string_view kNoBackupHelp = "With --in-place, keep no FILE.orig";

inline constexpr std::string_view kBothModes = "--csv and --vcard go one at a time";
inline constexpr std::string_view kSeveralFiles =
    "several files go with --in-place (-o and standard output take one file)";
inline constexpr std::string_view kOutputEmpty = "-o needs a file name (- is standard output)";
inline constexpr std::string_view kKeepOriginalCount =
    "--keep-original goes once with each --column, in the same order";
inline constexpr std::string_view kBadEncoding = "--encoding: utf-8, windows-1250 or utf-16";
inline constexpr std::string_view kEncodingWithoutFile = "--encoding goes with --csv or --vcard";
inline constexpr std::string_view kColumnsFound = ": number columns found: ";
inline constexpr std::string_view kCsvOnly =
    "--column, --delimiter, --no-header and --keep-original go with --csv";
inline constexpr std::string_view kOutputAndInPlace = "-o and --in-place go one at a time";
inline constexpr std::string_view kNoBackupWithoutInPlace = "--no-backup goes with --in-place";
inline constexpr std::string_view kForceWithoutOutput = "--force goes with -o or --in-place";
inline constexpr std::string_view kOutputWithoutFile =
    "-o, --force, --in-place and --no-backup go with --csv or --vcard";
inline constexpr std::string_view kStandardInputInPlace =
    "--in-place needs a file, not standard input";
inline constexpr std::string_view kBadDelimiter =
    "--delimiter: a comma, a semicolon or a tab ('\\t' or 'tab')";
inline constexpr std::string_view kFilesAndOperands =
    "--csv and --vcard take no operand, --input or --table";
inline constexpr std::string_view kJsonForFiles = "--json does not go with --csv or --vcard";

inline constexpr std::string_view kFileExists = "the file exists (--force replaces it)";
inline constexpr std::string_view kBackupExists =
    "the backup exists (--force replaces it, --no-backup keeps none)";
inline constexpr std::string_view kNotRegular = "not a regular file, cannot be rewritten in place";
// "FILE: cannot write its new copy in FOLDER: REASON".
inline constexpr std::string_view kCannotWrite = "cannot write ";
inline constexpr std::string_view kCannotWriteIn = " in ";
inline constexpr std::string_view kNewCopy = "its new copy";
inline constexpr std::string_view kNewFile = "it";
inline constexpr std::string_view kBackupCopy = "the copy of its original";
inline constexpr std::string_view kBackupKept = "; the original is kept as ";
inline constexpr std::string_view kUnchanged =
    ": nothing changed: the file is left as it was, no backup made\n";
inline constexpr std::string_view kKeptNameLossy = ": --keep-original \"";
inline constexpr std::string_view kKeptNameLossyEnd =
    "\": characters Windows-1250 lacks are written as '?'\n";
inline constexpr std::string_view kValue = "number";
inline constexpr std::string_view kValues = "numbers";
inline constexpr std::string_view kEmpty = "empty";

}  // namespace prevod::file_texts
