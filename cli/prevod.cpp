#include "prevod.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>

#include "file_modes.h"

namespace prevod {

namespace {

// Labels of the text layout; the other three lines carry their own.
constexpr std::string_view kNewPrefixLabel = "Nová predvoľba: ";
constexpr std::string_view kNewLocalNumberLabel = "Nové číslo: ";
constexpr std::string_view kUsage =
    "Usage: prevod [--json] [--] PREFIX LOCAL\n"
    "Run 'prevod --help' for more information.\n";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

constexpr std::string_view kDescription =
    "Converts a Slovak fixed-line number from the numbering in force until 1 July 2001 "
    "to the numbering in force from that day.\n"
    "Exit status: 0 for an old, a new or a mobile prefix; 1 for an unknown prefix "
    "(the texts are printed all the same); 2 for a usage error.";

// Length of the well-formed UTF-8 sequence at the start of text, 0 if there is none.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

bool IsControl(std::string_view sequence) {
  if (sequence.size() == 1) {
    const auto c = static_cast<unsigned char>(sequence[0]);
    return c < 0x20 || c == 0x7F;
  }
  // C1 controls U+0080..U+009F are encoded C2 80..C2 9F.
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) < 0xA0;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
    if (length == 0 || IsControl(sequence)) {
      printable.append(kReplacementCharacter);
    } else {
      printable.append(sequence);
    }
    text.remove_prefix(sequence.size());
  }
  return printable;
}

std::string FormatJson(const renumbering::ConversionResult& result) {
  const nlohmann::ordered_json object = {
      {"OldUtoLine", std::string(result.OldUtoLine)},
      {"NewUtoLine", std::string(result.NewUtoLine)},
      {"NewPrefix", std::string(result.NewPrefix)},
      {"NewLocalNumber", result.NewLocalNumber},
      {"InfoLine", std::string(result.InfoLine)},
  };
  // Bytes that are not UTF-8 (the local number is echoed as given) become U+FFFD.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string FormatText(const renumbering::ConversionResult& result) {
  std::string text;
  const auto addLine = [&text](std::string_view label, std::string_view value) {
    text.append(label).append(PrintableText(value)).append("\n");
  };
  addLine(kNewPrefixLabel, result.NewPrefix);
  addLine(kNewLocalNumberLabel, result.NewLocalNumber);
  addLine({}, result.OldUtoLine);
  addLine({}, result.NewUtoLine);
  addLine({}, result.InfoLine);
  return text;
}

int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{std::string(kDescription), "prevod"};
  bool json = false;
  std::string prefix;
  std::string localNumber;
  app.add_flag("--json", json, "Print one JSON object with the five texts");
  bool e164 = false;
  FileModeArguments files;
  auto* prefixOption =
      app.add_option("PREFIX", prefix, "Old area prefix with its leading zero, e.g. 0814");
  auto* localOption = app.add_option("LOCAL", localNumber, "Old local number, e.g. 20001");
  app.add_flag("--e164", e164, "Files: write converted numbers as +421...");
  AddFileModeOptions(app, files);
  app.footer("Put -- before a text that starts with '-' (a negative number needs none).");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return kExitKnownPrefix;
  } catch (const CLI::ParseError& error) {
    err << "prevod: " << error.what() << "\n" << kUsage;
    return kExitUsage;
  }
  const bool operands = prefixOption->count() + localOption->count() > 0;
  std::string usageError = FileModeUsageError(files);
  if (usageError.empty() && FileModeChosen(files) && (operands || json)) {
    usageError = json ? "--json does not go with --csv or --vcard"
                      : "--csv and --vcard take no NUMBER and no --input";
  }
  if (usageError.empty() && !FileModeChosen(files) &&
      (!prefixOption->count() || !localOption->count())) {
    usageError = "PREFIX and LOCAL are required";
  }
  if (!usageError.empty()) {
    err << "prevod: " << usageError << "\n" << kUsage;
    return kExitUsage;
  }
  if (FileModeChosen(files)) {
    return RunFileMode(files, e164 ? batch::Format::E164 : batch::Format::National, out, err);
  }

  const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, localNumber);
  out << (json ? FormatJson(result) + "\n" : FormatText(result));
  return renumbering::ClassifyPrefix(prefix) == renumbering::PrefixClass::Unknown
             ? kExitUnknownPrefix
             : kExitKnownPrefix;
}

}  // namespace prevod
