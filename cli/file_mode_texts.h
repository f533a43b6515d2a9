// Texts of prevod's file modes that people read: option help and messages.
#pragma once

#include <string_view>

namespace prevod::file_texts {

inline constexpr std::string_view kCsvHelp =
    "Convert the numbers of one column of a CSV file (the column by --column)";
inline constexpr std::string_view kVcardHelp =
    "Convert the TEL numbers of a vCard file (2.1, 3.0, 4.0)";
inline constexpr std::string_view kColumnHelp =
    "CSV: the number column, by its header name or its number from 1";
inline constexpr std::string_view kDelimiterHelp =
    "CSV: the delimiter: ',', ';' or tab ('\\t' or 'tab'); found in the header line when not given";
inline constexpr std::string_view kNoHeaderHelp = "CSV: the first line is a record like the others";
inline constexpr std::string_view kKeepOriginalHelp =
    "CSV: add a column NAME right after the number column, holding each cell as it was";
inline constexpr std::string_view kOutputHelp =
    "Write the result to a new file OUT (standard output when not given)";
inline constexpr std::string_view kForceHelp =
    "Replace OUT if it exists; with --in-place, replace an existing FILE.orig";
inline constexpr std::string_view kInPlaceHelp =
    "Rewrite FILE itself, safely, keeping the original as FILE.orig";
inline constexpr std::string_view kNoBackupHelp = "With --in-place, keep no FILE.orig";

inline constexpr std::string_view kFileModesFooter =
    "Files: prevod --csv FILE --column NAME|NUMBER [--delimiter D] [--no-header]\n"
    "  [--keep-original NAME]  or  prevod --vcard FILE;  then  -o OUT [--force]  or\n"
    "  --in-place [--no-backup] [--force]; --e164 as for lines. Only cells (TEL values)\n"
    "  holding a number of the old plan change; every other byte stays as it was. A\n"
    "  value with an unknown prefix, or one that is no number, stays too and is reported\n"
    "  on standard error with its file, line and column (property). --in-place writes\n"
    "  a temporary file in FILE's folder, flushes it to disk and renames it over FILE,\n"
    "  so FILE is never half-written.";

inline constexpr std::string_view kBothModes = "--csv and --vcard go one at a time";
inline constexpr std::string_view kColumnNeeded = "--csv needs --column NAME or NUMBER";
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
inline constexpr std::string_view kValues = "numbers";
inline constexpr std::string_view kEmpty = "empty";

}  // namespace prevod::file_texts
