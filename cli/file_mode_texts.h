// Texts of prevod's file modes that people read: option help and messages.
#pragma once

#include <string_view>

#include "cli/translation.h"

namespace prevod::file_texts {

// N_ only marks a text for the catalogue. These constants are fixed at compile time, before the
// user's language is known, so the translation is looked up where a text is shown.
inline constexpr Message kCsvHelp =
    N_("Convert the number columns (--column, or found) of a CSV file; once for each file");
inline constexpr Message kVcardHelp =
    N_("Convert the TEL numbers of a vCard file (2.1, 3.0, 4.0); once for each file");
inline constexpr Message kColumnHelp =
    N_("CSV: a number column by its header name or number from 1, once for each; none: found");
// The doubled backslash reaches the reader as a backslash and a t, the two characters to type, not
// as a tab.
inline constexpr Message kDelimiterHelp =
    N_("CSV: ',', ';' or tab ('\\t' or 'tab'); judged from the header line when not given");
inline constexpr Message kNoHeaderHelp = N_("CSV: the first line is a record like the others");
inline constexpr Message kKeepOriginalHelp =
    N_("CSV: add a column NAME after the number column, each cell as it was; once for each");
inline constexpr Message kEncodingHelp =
    N_("The files' encoding: utf-8, windows-1250 or utf-16 (judged from the file when not given)");
inline constexpr Message kOutputHelp =
    N_("Write the result to a new file OUT (one input file; - or no -o: standard output)");
inline constexpr Message kForceHelp =
    N_("Replace OUT if it exists; with --in-place, replace an existing FILE.orig");
// The two literals are joined into one text, so the space before the break has to stay at the end
// of the first.
inline constexpr Message kInPlaceHelp =
    N_("Rewrite each FILE safely, keeping the original as FILE.orig (an unchanged file is left "
       "alone)");
inline constexpr Message kNoBackupHelp = N_("With --in-place, keep no FILE.orig");

inline constexpr Message kBothModes = N_("--csv and --vcard go one at a time");
inline constexpr Message kSeveralFiles =
    N_("several files go with --in-place (-o and standard output take one file)");
// An empty name is told apart from "-", which is a valid value.
inline constexpr Message kOutputEmpty = N_("-o needs a file name (- is standard output)");
// The pairing is by position: the first --keep-original name belongs to the first --column, the
// second to the second.
inline constexpr Message kKeepOriginalCount =
    N_("--keep-original goes once with each --column, in the same order");
inline constexpr Message kBadEncoding = N_("--encoding: utf-8, windows-1250 or utf-16");
// Names --text as well, unlike the texts for the options that need --csv or --vcard.
inline constexpr Message kEncodingWithoutFile = N_("--encoding goes with --csv, --vcard or --text");
// Carries its own colon and closing space, to stand between a name and the columns; a translation
// has to keep both.
inline constexpr Message kColumnsFound = N_(": number columns found: ");
inline constexpr Message kCsvOnly =
    N_("--column, --delimiter, --no-header and --keep-original go with --csv");
inline constexpr Message kOutputAndInPlace = N_("-o and --in-place go one at a time");
inline constexpr Message kNoBackupWithoutInPlace = N_("--no-backup goes with --in-place");
inline constexpr Message kForceWithoutOutput = N_("--force goes with -o or --in-place");
inline constexpr Message kOutputWithoutFile =
    N_("-o, --force, --in-place and --no-backup go with --csv or --vcard");
inline constexpr Message kStandardInputInPlace = N_("--in-place needs a file, not standard input");
inline constexpr Message kBadDelimiter =
    N_("--delimiter: a comma, a semicolon or a tab ('\\t' or 'tab')");
inline constexpr Message kFilesAndOperands =
    N_("--csv and --vcard take no operand, --input or --table");
inline constexpr Message kJsonForFiles = N_("--json does not go with --csv or --vcard");

// Worded as a bare reason, in lower case and without a full stop, to fit after "NAME: ".
inline constexpr Message kFileExists = N_("the file exists (--force replaces it)");
inline constexpr Message kBackupExists =
    N_("the backup exists (--force replaces it, --no-backup keeps none)");
inline constexpr Message kNotRegular = N_("not a regular file, cannot be rewritten in place");
// "FILE: cannot write its new copy in FOLDER: REASON".
inline constexpr Message kCannotWriteNewCopy = N_("cannot write its new copy in {}");
// The {} has to survive translation, but may move to wherever the other language puts the folder.
inline constexpr Message kCannotWriteNewFile = N_("cannot write it in {}");
inline constexpr Message kCannotWriteBackup = N_("cannot write the copy of its original in {}");
// Joined to the end of another message: it starts with the semicolon and ends with a space for the
// name that follows.
inline constexpr Message kBackupKept = N_("; the original is kept as ");
// Ends its line itself, so nothing more may be added after it.
inline constexpr Message kUnchanged =
    N_(": nothing changed: the file is left as it was, no backup made\n");
// The first half of one sentence: the column's name goes between this opening quote and the
// closing one that starts kKeptNameLossyEnd. Changing the quotes in one half calls for the same
// change in the other.
inline constexpr Message kKeptNameLossy = N_(": --keep-original \"");
inline constexpr Message kKeptNameLossyEnd =
    N_("\": characters Windows-1250 lacks are written as '?'\n");
// Both English forms are given, as the wording depends on the count: "1 number", but "5 numbers".
// A catalogue may hold more than two forms for a language that needs them.
inline constexpr CountMessage kValues{NP_("{} number", "{} numbers")};
inline constexpr Message kEmpty = N_("{} empty");

}  // namespace prevod::file_texts
