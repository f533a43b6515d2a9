// Any bytes opened as prevod and the page open a file: a file refused writes
// nothing, a workbook asked for is refused with a reason or taken; one opened is rewritten without
// a fault, in pieces of any size the same; the columns found give what naming them gives; the name
// fold and the header words take any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/file_opening.h"
#include "batch/name_fold.h"
#include "batch/number_columns.h"
#include "fuzz/file_rewriters_fuzz.h"
#include "fuzz/fuzz_target.h"

namespace {

struct Opened {
  bool Refused = false;
  std::string Out;
  batch::FileAnswer Answer;
};

Opened Open(std::string_view file, const batch::OpenRequest& request, std::size_t piece) {
  batch::StringSource source(file, piece);
  batch::StringSink sink;
  fuzzing::Quiet reporter;
  Opened opened;
  try {
    batch::OpenedFile open(source, request);
    batch::RewriteSettings settings;
    settings.Threads = 1;
    opened.Answer = open.Rewrite(sink, settings, reporter);
  } catch (const batch::SetupError&) {
    opened.Refused = true;
    fuzzing::Require(sink.Bytes().empty());
  }
  opened.Out = sink.Bytes();
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FuzzInput input = fuzzing::Split(data, size);
  const std::string_view file = input.File;
  const std::size_t piece = 1 + input.Choice % 13;

  static_cast<void>(batch::FoldName(file.substr(0, 256)));
  static_cast<void>(batch::NamesTelephone(file.substr(0, 256)));
  static_cast<void>(batch::NamesMobile(file.substr(0, 256)));

  batch::OpenRequest request;
  switch (input.Choice % 4) {
    case 0:
      request.Kind = batch::FileKind::Csv;
      break;
    case 1:
      request.Kind = batch::FileKind::Vcard;
      break;
    case 2:
      request.Kind = batch::FileKind::Text;
      break;
    default:
      break;  // the page: judged
  }
  request.Header = (input.Choice & 0x10) == 0;
  const Opened whole = Open(file, request, std::string_view::npos);
  const Opened pieces = Open(file, request, piece);
  fuzzing::Require(whole.Refused == pieces.Refused);
  fuzzing::Require(whole.Out == pieces.Out);

  // Asked for a workbook, any first block is refused, or taken as that
  // workbook or a zip for the workbook reader to judge.
  for (const batch::FileKind kind : {batch::FileKind::Xlsx, batch::FileKind::Ods}) {
    batch::OpenRequest workbook;
    workbook.Kind = kind;
    try {
      const batch::FileJudgement judged =
          batch::JudgeFile(file.substr(0, batch::kFirstBlockBytes), workbook);
      fuzzing::Require(judged.Kind == kind || judged.Kind == batch::FileKind::Zip);
    } catch (const batch::FileRefused& refused) {
      fuzzing::Require(refused.Kind() != kind && *refused.what() != '\0');
    }
  }

  // Columns found are the columns named by their numbers.
  if (!whole.Refused && whole.Answer.Kind == batch::FileKind::Csv && whole.Answer.ColumnsFound) {
    batch::OpenRequest named = request;
    for (const std::size_t number : whole.Answer.ColumnNumbers) {
      named.Columns.push_back(std::to_string(number));
    }
    const Opened again = Open(file, named, std::string_view::npos);
    fuzzing::Require(!again.Refused);
    fuzzing::Require(again.Out == whole.Out);
  }
  return 0;
}
