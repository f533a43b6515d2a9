/*
 * Rethrows the exception being handled and lets the first catch clause that fits word it; Fail
 * prints that wording and returns the failure status. Outside a catch block the bare throw would
 * end the program. Derived types have to stand before their bases: FileError is a
 * std::system_error, and the later clause would lose its own reason.
 */
#include "cli/failure.h"

#include <exception>
#include <system_error>

#include "batch/csv_rewriter.h"
#include "batch/file_opening.h"
#include "batch/types.h"
#include "cli/fd_stream.h"
#include "cli/modes.h"
#include "cli/translation.h"

namespace prevod {

std::string FailureMessage(std::string_view input) {
  const std::string name = PrintableText(input);
  try {
    throw;
  } catch (const batch::InputFailed& failure) {
    return name + ": " + failure.code().message();
  } catch (const FileError& error) {
    // Its text already begins with the file's name, so input is not put before it.
    return PrintableText(error.what());
  } catch (const batch::FileRefused& refused) {
    return name + std::string(TranslateView(refused.what()));
  } catch (const batch::SetupError& error) {
    // Names from the file, made printable; the words the user's.
    const auto shown = [](const batch::MessageForm& form, const std::string& untranslated) {
      // An empty form has nothing to look up, so the plain text is shown.
      if (*form.Form == '\0') return PrintableText(untranslated);
      return PrintableText(batch::Written(form, Translate(form.Form)));
    };
    std::string message = name + ": " + shown(error.Message(), error.what());
    if (!error.Detail().empty()) message += "; " + shown(error.DetailMessage(), error.Detail());
    return message;
  } catch (const std::system_error& error) {
    return name + ": " + error.code().message();
  } catch (const std::exception& error) {
    // The library's few texts of its own are in the catalogue (N_).
    return PrintableText(TranslateView(error.what()));
  }
}

int Fail(const Streams& streams, std::string_view input) {
  Complain(streams, FailureMessage(input));
  return kExitFailure;
}

}  // namespace prevod
