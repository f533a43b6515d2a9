#include "cli/modes.h"

namespace prevod {

// Asked in this order: running text (--text), a workbook (--xlsx, --ods),
// a file (--csv, --vcard),
// --table, two operands, a stream (no operand or "-"), one number.
const std::vector<Mode> kModes = {
    {TakesText, TextUsageError, RunText},
    {TakesWorkbooks, WorkbooksUsageError, RunWorkbooks},
    {TakesFiles, FilesUsageError, RunFiles},
    {TakesTable, TableUsageError, RunTable},
    {TakesPrefixLocal, PrefixLocalUsageError, RunPrefixLocal},
    {TakesStream, StreamUsageError, RunStream},
    {TakesNumber, NumberUsageError, RunNumber},
};

}  // namespace prevod
