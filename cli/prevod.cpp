/*
 * Turns the command line into one run of one mode and its exit status. Run declares the options,
 * lets CLI11 fill an Options, refuses combinations that hold across modes, then gives the run to
 * the first entry of kModes that takes the options, asking it for a usage error first. Parser
 * errors are reworded by ParseErrorText and end like other usage errors, with the synopsis on
 * standard error; exceptions out of a mode go to Fail. FormatText passes its values through
 * PrintableText, while FormatJson leaves escaping to the JSON library.
 */
#include "cli/prevod.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "batch/json_texts.h"
#include "batch/text_encoding.h"
#include "batch/types.h"
#include "cli/failure.h"
#include "cli/file_modes.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/translation.h"

namespace prevod {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Expects exactly one whole UTF-8 sequence, or a single byte. C2 85 (U+0085) is a control; C2 A0,
// the no-break space, is not.
bool IsControl(std::string_view sequence) {
  if (sequence.size() == 1) {
    const auto c = static_cast<unsigned char>(sequence[0]);
    return c < 0x20 || c == 0x7F;
  }
  // C1 controls U+0080..U+009F are encoded C2 80..C2 9F.
  return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(sequence[1]) < 0xA0;
}

// The help opens with prevod's synopsis in place of CLI11's one-line usage.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter() { label("Positionals", std::string(Translate(N_("Positionals")))); }
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string(messages::kSynopsis);
  }
  // The parser's layout, its column counted in characters, not bytes, so
  // that translated names (SÚBOR) keep the descriptions in line.
  std::string make_option(const CLI::Option* option, bool positional) const override {
    const std::string name = "  " + make_option_name(option, positional) + make_option_opts(option);
    const std::string description = make_option_desc(option);
    const std::size_t width = get_column_width();
    std::string out = name;
    const std::size_t shown = Characters(name);
    if (!description.empty()) {
      // With a column width of 30, a name of 12 characters is followed by 18 blanks; one of 30 or
      // more puts its description on the next line, indented by 30. The test also keeps width -
      // shown from wrapping below zero.
      if (shown >= width) {
        out += '\n';
        out.append(width, ' ');
      } else {
        out.append(width - shown, ' ');
      }
      out += description;
    } else if (shown < width) {
      out.append(width - shown, ' ');
    }
    out += '\n';
    return out;
  }

 private:
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): SÚBOR has six bytes but
  // counts as 5.
  static std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
  }
};

// The argument parser's errors in prevod's own words, the names in them
// taken from its English text: what it did not expect, an option without its
// value or given too often, a value it cannot read. The parser's other errors
// come from settings prevod does not use (required, excluding or validated
// options, configuration files), and have a word of prevod's with no English
// of the parser's.
std::string ParseErrorText(const CLI::ParseError& error) {
  // The cases below recognise CLI11's English wording. If that wording changes, an error falls
  // through to the general text at the end, so check these patterns when the library is updated.
  const std::string text = error.what();
  const std::size_t colon = text.find(": ");
  // Without a colon, before is the whole text and after is empty; the cases that use either one
  // therefore test colon first.
  const std::string before = text.substr(0, colon);
  const std::string after = colon == std::string::npos ? std::string() : text.substr(colon + 2);
  const auto ends = [&text](std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  if (dynamic_cast<const CLI::ExtrasError*>(&error) && colon != std::string::npos) {
    return WithValue(Translate(N_("unexpected argument: {}")), after);
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
    // "--input: 1 required FILE missing" gives before = "--input", which is all the message needs.
    if (colon != std::string::npos && text.find(" missing") != std::string::npos) {
      return WithValue(Translate(N_("{} needs a value")), before);
    }
    if (colon != std::string::npos && after.rfind("At Most ", 0) == 0) {
      return WithValue(Translate(N_("{} is given more than once")), before);
    }
    if (colon != std::string::npos && after.rfind("At least ", 0) == 0) {
      return WithValue(Translate(N_("{} needs a value")), before);
    }
    if (const std::size_t to = text.find(" arguments to "); to != std::string::npos) {
      // 14 is the length of " arguments to ". In "Expected exactly 1 arguments to --input, got 0"
      // the name starts right after it and ends before ", got"; without ", got", substr runs to
      // the end of the text.
      const std::size_t name = to + 14;
      return WithValue(Translate(N_("{} needs a value")),
                       text.substr(name, text.find(", got", name) - name));
    }
    if (const std::size_t was = text.find(" was given"); was != std::string::npos) {
      return WithValue(Translate(N_("{} takes no value")), text.substr(0, was));
    }
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error)) {
    constexpr std::string_view kCould = "Could not convert: ";
    if (text.rfind(kCould, 0) == 0) {
      // "Could not convert: --x = a = b" splits at the first " = ", so the name is --x and the
      // value keeps its own equals sign: "a = b".
      const std::size_t equals = text.find(" = ");
      if (equals != std::string::npos) {
        return batch::Filled(
            Translate(N_("{}: cannot read the value \"{}\"")),
            {text.substr(kCould.size(), equals - kCould.size()), text.substr(equals + 3)});
      }
    }
    if (colon != std::string::npos &&
        (ends("too many inputs for a flag") || ends("Should be true/false or a number"))) {
      return WithValue(Translate(N_("{} takes no value")), before);
    }
  }
  return std::string(Translate(N_("the arguments cannot be read")));
}

}  // namespace

// Line breaks and tabs count as controls too, so the appended text stays on one line. ESC [ K
// comes out as U+FFFD followed by a harmless "[K".
void AppendPrintableText(std::string& out, std::string_view text) {
  while (!text.empty()) {
    // Printable ASCII, by far the most of it, a run at a time.
    std::size_t plain = 0;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
    out.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) break;
    const std::size_t length = batch::Utf8SequenceLength(text);
    // A length of 0 means that no valid sequence starts here. One byte is taken then, so the loop
    // moves on, and each such byte gets its own U+FFFD.
    const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
    if (length == 0 || IsControl(sequence)) {
      out.append(kReplacementCharacter);
    } else {
      out.append(sequence);
    }
    text.remove_prefix(sequence.size());
  }
}

std::string PrintableText(std::string_view text) {
  std::string printable;
  // Only a first guess: a replaced byte grows from one byte to three, and the string then grows by
  // itself.
  printable.reserve(text.size());
  AppendPrintableText(printable, text);
  return printable;
}

std::string FormatJson(const renumbering::ConversionResult& result) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  batch::AddConversionTexts(object, result);
  // Bytes that are not UTF-8 (the local number is echoed as given) become U+FFFD.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string FormatText(const renumbering::ConversionResult& result) {
  std::string text;
  const auto addLine = [&text](std::string_view label, std::string_view value) {
    // Only the value is filtered; the label is prevod's own text. A line break inside an echoed
    // local number cannot add a line, so the result keeps its five lines.
    text.append(label).append(PrintableText(value)).append("\n");
  };
  addLine(messages::kNewPrefixLabel, result.NewPrefix);
  addLine(messages::kNewLocalNumberLabel, result.NewLocalNumber);
  addLine({}, result.OldUtoLine);
  addLine({}, result.NewUtoLine);
  addLine({}, result.InfoLine);
  return text;
}

void Complain(const Streams& streams, std::string_view message) {
  streams.Err << "prevod: " << message << "\n";
}

int Run(int argc, const char* const* argv, const Streams& streams) {
  CLI::App app{std::string(messages::kDescription), "prevod"};
  app.formatter(std::make_shared<HelpFormatter>());
  // Has to come before the options are added: CLI11 copies these defaults into an option when it
  // is created, and later changes do not reach it. The help flag is set again below for the same
  // reason.
  app.option_defaults()->group(std::string(Translate(N_("Options"))));
  app.set_help_flag("-h,--help", std::string(Translate(N_("Print this help message and exit"))));
  Options options;
  // The parser keeps references to the fields of options and fills them during parse, so options
  // has to stay in place until then.
  app.add_flag("--json", options.Json, std::string(messages::kJsonHelp));
  app.add_flag("--e164", options.E164, std::string(messages::kE164Help));
  app.add_flag("--table", options.Table, std::string(messages::kTableHelp));
  app.add_flag("--text", options.Text, std::string(messages::kTextHelp));
  app.add_flag("--ambiguous-as-old", options.AmbiguousAsOld,
               std::string(messages::kAmbiguousAsOldHelp));
  app.add_flag("--ambiguous-as-mobile", options.AmbiguousAsMobile,
               std::string(messages::kAmbiguousAsMobileHelp));
  app.add_flag("--restore-zero", options.RestoreZero, std::string(messages::kRestoreZeroHelp));
  OnceForEach(app.add_option("--input", options.Inputs, std::string(messages::kInputHelp)))
      ->type_name(std::string(Translate(N_("FILE"))));
  app.add_option("OPERAND", options.Operands, std::string(messages::kOperandHelp));
  app.footer(std::string(messages::kFooter));
  AddFileModeOptions(app, options.Files);
  AddWorkbookOptions(app, options.Files);

  const auto usageError = [&streams](std::string_view message) {
    streams.Err << "prevod: " << message << "\n" << messages::kSynopsis << messages::kSeeHelp;
    return kExitUsage;
  };
  try {
    // CallForHelp derives from ParseError, so its handler must stand first, or --help would be
    // reported as a usage error.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Writing the help can fail as any output can. It needs its own try, since an exception thrown
    // in one handler is not caught by the handlers beside it.
    try {
      streams.Out.Write(app.help());
    } catch (...) {
      return Fail(streams, {});
    }
    return kExitKnownPrefix;
  } catch (const CLI::ParseError& error) {
    return usageError(ParseErrorText(error));
  }
  // With --text the operands are file names, and there may be any number of them.
  if (options.Operands.size() > 2 && !options.Text) {
    return usageError(messages::kTooManyOperands);
  }
  if (options.Json && options.E164) return usageError(messages::kE164AndJson);
  if (options.AmbiguousAsOld && options.AmbiguousAsMobile) {
    return usageError(messages::kAmbiguousBothWays);
  }
  // The first mode that takes the options decides: its usage error ends the run, and later modes
  // are not asked. The order of kModes therefore matters where two modes would take the same
  // options.
  for (const Mode& mode : kModes) {
    if (!mode.Takes(options)) continue;
    if (const std::string error = mode.UsageError(options); !error.empty()) {
      return usageError(error);
    }
    try {
      return mode.Run(options, streams);
    } catch (...) {
      // Called inside the handler, while the exception is still the current one.
      return Fail(streams, {});
    }
  }
  return usageError(messages::kTooManyOperands);
}

}  // namespace prevod
