// Texts of prevod's file modes that people read: option help and messages.
#pragma once

#include <string_view>

namespace prevod::file_texts {

inline constexpr std::string_view kCsvHelp =
    "Convert the numbers of the --column columns of a CSV file (once for each file)";
inline constexpr std::string_view kVcardHelp =
    "Convert the TEL numbers of a vCard file (2.1, 3.0, 4.0) (once for each file)";
inline constexpr std::string_view kColumnHelp =
    "CSV: a number column, by its header name or its number from 1 (digits alone are a "
    "number); once for each column";
inline constexpr std::string_view kDelimiterHelp =
    "CSV: the delimiter: ',', ';' or tab ('\\t' or 'tab'); found in the header line when not given";
inline constexpr std::string_view kNoHeaderHelp = "CSV: the first line is a record like the others";
inline constexpr std::string_view kKeepOriginalHelp =
    "CSV: add a column NAME right after the number column, holding each cell as it was; "
    "once for each --column";
inline constexpr std::string_view kEncodingHelp =
    "The files' encoding: utf-8, windows-1250 or utf-16 (judged from the file when not given)";
inline constexpr std::string_view kOutputHelp =
    "Write the result to a new file OUT (one input file; - or no -o: standard output)";
inline constexpr std::string_view kForceHelp =
    "Replace OUT if it exists; with --in-place, replace an existing FILE.orig";
inline constexpr std::string_view kInPlaceHelp =
    "Rewrite each FILE itself, safely, keeping the original as FILE.orig (a file where "
    "nothing changes is left alone)";
inline constexpr std::string_view kNoBackupHelp = "With --in-place, keep no FILE.orig";

inline constexpr std::string_view kFileModesFooter = R"(Files:
  prevod (--csv FILE)... (--column NAME|NUMBER)... [--delimiter D] [--no-header]
         [--keep-original NAME]... [--encoding E] [--e164]
         [-o OUT [--force] | --in-place [--no-backup] [--force]]
      The cells of the number columns of CSV files (RFC 4180: quoted fields,
      newlines inside quotes), --csv once for each file and --column once for
      each column, each file rewritten on its own. A column is named as
      in the header (the same name; else the same ignoring case and Unicode
      normalization, where one column has it), or given by its number from 1;
      --no-header makes the first line a record. An unknown name is answered
      with the columns there are. The delimiter is the one of a first line
      "sep=;" as spreadsheets write it, else the one of comma, semicolon and
      tab seen most often in the header line, or --delimiter; the sep= line and
      blank lines before the header are kept. --keep-original NAME adds a
      column NAME right after its --column, holding each cell as it was.
  prevod (--vcard FILE)... [--encoding E] [--e164]
         [-o OUT [--force] | --in-place [--no-backup] [--force]]
      The values of every TEL property of vCard files (2.1, 3.0, 4.0), --vcard
      once for each file, folded lines included; tel: URIs stay URIs
      (tel:+421376320001). A file with no BEGIN:VCARD line in its first 64 KiB
      is refused.
  A cell or a value may hold several numbers and words around them (lists
  split on , ; ::: and line ends; a number ends at a letter or a bracketed
  note): each number of the old plan in it changes, to the form it was written
  in or with --e164 to E.164 (with --e164 the new and mobile numbers too), and
  every other byte of the file stays as it was (quotes, ="..." and a leading
  ', line endings, a byte-order mark, a sep= line, the encoding). A TEL marked
  as a cell phone (TYPE=CELL, or CELL in 2.1) is mobile and never converted. A
  number with an unknown prefix, an ambiguous one, or a value that is no
  number, stays too and is reported as "prevod: FILE:LINE: COLUMN: REASON:
  "TEXT""; numbers of another country are counted only. The counts are per
  number. FILE - is standard input.
  Encodings: UTF-8, or Windows-1250 where the header and the 64 KiB after it
  are not UTF-8; UTF-16 (little or big endian) where the file starts with its
  byte-order mark, read and written back in UTF-16. --encoding utf-8,
  windows-1250 or utf-16 says it instead (utf-16 without a mark: little
  endian). Diagnostics show the file's text in UTF-8.
  The result goes to standard output (or -o -); -o OUT writes a new file (an
  existing one only with --force); --in-place rewrites each FILE: a temporary
  file in its folder is written, flushed to disk and renamed over FILE with
  FILE's permissions, the original kept as FILE.orig (unless --no-backup; an
  existing FILE.orig only replaced with --force). A file in which nothing
  changes is left as it was, with no backup. Several files go with --in-place
  only. A failure names the file and the system's reason and leaves FILE
  untouched; the other files go on, and the exit status is 2.)";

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
